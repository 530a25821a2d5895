#pragma once

#include "core/client/office_pending_writes.h"
#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_session.h"
#include "office/shell/office_record_rows.h"
#include "office/shell/workspace_extensions.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class OfficeModule;
class QuenzorService;
class QWidget;
class WorkspaceListContent;
class WorkspaceScreenState;

// Edits records in place for the workspace's modules: keeps the open record in the state's
// slot of its kind, asks the shown module for that record's editor (or says it is not
// available), serves the editors' lookups and writes, and holds the id of every write until
// the back end answers it. What a tap, "NOVO" or a save does is the module's.
class APP_EXPORT WorkspaceEditorHost : public QObject
{
    Q_OBJECT
public:
    using EditorKind = OfficeRecordRows::EditorKind;

    WorkspaceEditorHost(QuenzorService *service, QuenzorSession session, WorkspaceScreenState *state,
                        QWidget *workspace);
    // Writes still waiting for their answer stay pending: they may be applied all the same.
    ~WorkspaceEditorHost() override;

    // True while a write waits for its answer; leaving then says it may be recorded already.
    bool writesInFlight() const { return !m_inFlight.isEmpty(); }
    static QString leftInFlightText();

    QString languageCode() const { return m_session.language; }
    // The shell's assistant, lent to the catalogue editor.
    std::function<QCoro::Task<void>()> openAi;
    // The workspace's module of an index.
    std::function<OfficeModule *(int index)> moduleAt;

    // Lets `list` show the open record's editor and pass its taps to the shown module.
    void attach(WorkspaceListContent *list);
    // The key of the selected module's open record, "" when none is open.
    QString editorKey() const;
    // The shown module's editor of that record, or a "not available" panel that leads back.
    QWidget *buildEditor(QWidget *parent);

    // A tap on a row of the list: the shown module opens it.
    void details(Row row);
    // Reads the document's header and opens it over the list row.
    QCoro::Task<void> openDocument(Row row);
    // Opens `row` in the editor of `kind` and scrolls the body to its top.
    void show(EditorKind kind, Row row, bool isNew);
    // Closes the editor of `kind`; the shown module follows it.
    void close(EditorKind kind);
    void closeDocumentForm() { close(EditorKind::document); }

    // What the editor of `kind` on (row, isNew) may ask of the workspace: lookups, writes and
    // its close; the module adds its save.
    WorkspaceEditorCallbacks callbacks(EditorKind kind, const Row &row, bool isNew);
    QCoro::Task<Rows> lookup(EditorKind kind, QString action, QString query);
    QCoro::Task<Rows> execute(EditorKind kind, QString action, QString query, Row fields);

    // The id of a write of `kind`'s editor on the record `query`: the same until the back end
    // answers it, whatever the user edits in between, across a save and the editor's own writes
    // of one action.
    QString actionId(EditorKind kind, const QString &action, const QString &query, const Row &fields);
    // Whether this write on `query` was sent before and is not confirmed yet: sending it again
    // is a retry under the same id, which the back end answers with its first reply.
    bool retrying(EditorKind kind, const QString &action, const QString &query) const;
    // True when the id actionId() just gave was first sent with other fields: the answer may be
    // the first try's, so the caller sends the fields again as a change of what it made.
    bool actionEdited(EditorKind kind, const QString &action) const;
    // The write that carries such an edit once the first try's reply is in ("" when none can:
    // a payment or a file is added whole) and the reply's field naming the record it made.
    static QString followUpAction(const QString &action);
    static QString followUpKey(const QString &action);
    void actionAnswered(EditorKind kind, const QString &action, const QString &comId);
    void actionFailed(EditorKind kind, const QString &action, const QString &comId, const std::exception &failure);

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
    OfficeModule *shownModule() const;
    // True when the shown module's editor of `kind` is making a new record.
    bool newRecordShown(EditorKind kind) const;
    static QString actionKey(EditorKind kind, const QString &action);
    // The writes of `kind` left unanswered by an editor that is gone (closed, or of an earlier
    // sign-in or run) go again as they were, under their ids, apart from the editor now open
    // and from those still on their way.
    void confirmPending(EditorKind kind);
    // Keeps pending the writes in flight whose key starts with `prefix`, under their ids.
    void keepInFlight(const QString &prefix);
    QCoro::Task<void> resendPending(OfficePendingWrites::Write write);
    QCoro::Task<Rows> followUp(EditorKind kind, QString action, QString query, Row fields, Rows reply);

    QuenzorService *m_service = nullptr;
    QuenzorSession m_session;
    WorkspaceScreenState *m_state = nullptr;
    // One per editor kind and action: a write's id lives until the back end answers it.
    QHash<QString, QuenzorActionId> m_actionIds;
    // What each held id was last sent with, kept with the id when no answer came.
    struct SentRequest
    {
        QString query;
        Row fields;
    };
    QHash<QString, SentRequest> m_sent;
    OfficePendingWrites m_pending;
    QSet<QString> m_confirming;
    QHash<QString, QString> m_inFlight; // request id -> its key
};
