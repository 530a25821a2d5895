#pragma once

#include "core/client/quenzor_session.h"
#include "core/client/write_outbox.h"
#include "office/shell/workspace_editor_callbacks.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class OfficeKeptWrites;
class OfficeModule;
class QuenzorService;
class QWidget;
class WorkspaceListContent;
class WorkspaceScreenState;
struct OpenRecord;

// Edits records in place for the workspace's modules: keeps the workspace's one open record
// (whichever module's editor shows it), asks the shown module for that record's editor (or says
// it is not available), serves the editors' lookups and hands their writes to the office's kept
// writes (OfficeKeptWrites), offering above an editor the change of its record that was kept
// without an answer. What a tap, "NOVO" or a save does is the module's.
class APP_EXPORT WorkspaceEditorHost : public QObject
{
    Q_OBJECT
public:
    WorkspaceEditorHost(QuenzorService *service, QuenzorSession session, WorkspaceScreenState *state,
                        QWidget *workspace);
    ~WorkspaceEditorHost() override;

    // True while a write waits for its answer; leaving then says it may be recorded already.
    bool writesInFlight() const;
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
    // Reads the record of `row` by its editor's read action and opens it over the list row (the
    // row alone when the read fails or the editor reads nothing).
    QCoro::Task<void> openRead(QString editor, Row row);
    // The record `code` of `editor` as its read action gives it; none when it names no read or
    // the read holds no such record. Throws as the read does.
    QCoro::Task<std::optional<Row>> readRecord(QString editor, QString code);
    // Opens `row` in the editor of the records named `editor` ("Document") and scrolls the body
    // to its top.
    void show(const QString &editor, Row row, bool isNew);
    // Closes that editor; the shown module follows it.
    void close(const QString &editor);
    // Closes the shown module's editor.
    void closeShown();

    // What that editor on (row, isNew) may ask of the workspace: lookups, writes and its close;
    // the module adds its save.
    WorkspaceEditorCallbacks callbacks(const QString &editor, const Row &row, bool isNew);
    QCoro::Task<Rows> lookup(QString editor, QString action, QString query);
    // A write of `editor`'s records, kept until answered (OfficeKeptWrites::execute).
    QCoro::Task<Rows> execute(QString editor, QString action, QString query, Row fields);
    // Whether a write of this record is kept unanswered: sending it again is a retry.
    bool keeps(const QString &action, const QString &query, const Row &fields) const;
    // The office's writes and their outbox.
    OfficeKeptWrites &keptWrites() const { return *m_writes; }
    // The outbox rows of this workspace (area, back end, company, user).
    const WriteOutbox &outbox() const;
    // The text shown over a record that has a change kept without an answer.
    static QString keptChangeText();

    // Runs `task` from a tap or button; a failure nobody else words goes to the error card.
    void run(QCoro::Task<void> task);

Q_SIGNALS:
    // Asks the owner to start a list load (it shows the load's failures).
    void loadRequested();
    // The body should scroll to its top (220 ms, ease-out) where it scrolls.
    void scrollToTopRequested();

private:
    OfficeModule *shownModule() const;
    // The kept change of the open record, offered above its editor: sent again as it was, or
    // put aside.
    QWidget *offerKeptChange(QWidget *editor, const OpenRecord &open, const OutboxWrite &kept);
    QCoro::Task<void> resendOffered(OutboxWrite write, QString root, Row row, QPointer<QWidget> panel);

    QuenzorService *m_service = nullptr;
    QuenzorSession m_session;
    WorkspaceScreenState *m_state = nullptr;
    OfficeKeptWrites *m_writes = nullptr;
};
