#pragma once

#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_session.h"
#include "office/shell/office_record_rows.h"
#include "office/shell/workspace_extensions.h"
#include "platform/app_export.h"
#include "platform/async/latest_only.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QuenzorService;
class QWidget;
class WorkspaceListContent;
class WorkspaceListLoader;
class WorkspaceScreenState;

// Edits records in place for the workspace: opens them (reading them first where needed),
// gives each editor its callbacks, performs the saves, deletes documents, and starts the
// catalogue and the three "NOVO". Its records live in the state's open-record slots; the list
// area asks it for the editor of the open slot.
class APP_EXPORT WorkspaceEditorHost : public QObject
{
    Q_OBJECT
public:
    using EditorKind = OfficeRecordRows::EditorKind;

    WorkspaceEditorHost(QuenzorService *service, QuenzorSession session, WorkspaceScreenState *state,
                        WorkspaceListLoader *loader, QWidget *workspace);

    QString languageCode() const { return m_session.language; }
    // The shell's assistant, lent to the catalogue editor.
    std::function<QCoro::Task<void>()> openAi;
    // Makes sure the documents module has its customer filter; set by that module.
    std::function<void()> ensureDocumentEntitySelection;

    // Lets `list` show the open record's editor and start opens, deletes and "NOVO" here.
    void attach(WorkspaceListContent *list);
    // The key of the selected module's open record, "" when none is open.
    QString editorKey() const;
    // The registered editor of that record, or a "not available" panel that leads back.
    QWidget *buildEditor(QWidget *parent);

    // A tap on a row of the generic grid (documents, catalogue, categories).
    void details(Row row);
    QCoro::Task<void> openDocument(Row row);
    void closeDocumentForm();
    // Asks, deletes, closes that document's editor and reloads the list; a failure of the
    // reload is passed on once the delete has ended.
    QCoro::Task<void> deleteDocument(Row row);
    QCoro::Task<void> openEntity(Row row);
    void entityEditor(Row row, bool isNew);
    QCoro::Task<void> openCatalog(Row row);
    void openCategory(Row row, bool isNew);
    void newEntity();
    void newCatalog();
    void newCategory();

    // What the editor of `kind` on (row, isNew) may ask of the workspace.
    WorkspaceEditorCallbacks callbacks(EditorKind kind, const Row &row, bool isNew);
    QCoro::Task<Row> saveDocument(Row values, bool isNew);
    QCoro::Task<void> saveEntity(Row values, bool isNew);
    // Catalog.Save of the item editor's values, then back to the reloaded list.
    QCoro::Task<void> saveCatalog(Row values);
    // Category.Save of the category editor's values, then back to the reloaded list. A new
    // category is sent without a query, so an existing code is refused, not overwritten.
    QCoro::Task<void> saveCategory(Row values, bool isNew = false);
    QCoro::Task<Rows> lookup(EditorKind kind, QString action, QString query);
    QCoro::Task<Rows> execute(EditorKind kind, QString action, QString query, Row fields);

    // Runs `task` from a tap or button; a failure nobody else words goes to the error card.
    void run(QCoro::Task<void> task);

    // True for an action that changes something on the back end (it then carries the id of
    // the user's action, kept across retries).
    static bool writes(const QString &action);

Q_SIGNALS:
    // Asks the owner to start a list load (it shows the load's failures).
    void loadRequested();
    // The body should scroll to its top (220 ms, ease-out) where it scrolls.
    void scrollToTopRequested();

private:
    void clearSlot(EditorKind kind);
    bool isEntityOpenCurrent(int ticket, int module, int generation) const;
    QCoro::Task<void> removeOpenDocument(Row fallback);
    // The id of a write of `kind`'s editor: the same for the same unanswered edit.
    QString actionId(EditorKind kind, const QString &action, const QString &query, const Row &fields);
    void actionAnswered(EditorKind kind, const QString &action, const QString &comId);
    void actionFailed(EditorKind kind, const QString &action, const QString &comId, const std::exception &failure);

    QuenzorService *m_service = nullptr;
    QuenzorSession m_session;
    WorkspaceScreenState *m_state = nullptr;
    WorkspaceListLoader *m_loader = nullptr;
    QPointer<QWidget> m_workspace;
    LatestOnly m_entityOpens;
    // One per editor kind and action: a write's id lives until the back end answers it.
    QHash<QString, QuenzorActionId> m_actionIds;
};
