#pragma once

#include "core/client/kept_write_rule.h"
#include "core/client/quenzor_session.h"
#include "core/client/write_outbox.h"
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
#include <optional>

class OfficeModule;
class QuenzorService;
class QWidget;
class WorkspaceListContent;
class WorkspaceScreenState;
struct OfficeRecordEditor;
struct OpenRecord;

// Edits records in place for the workspace's modules: keeps the open record in the state's
// slot its editor names (OfficeRecordEditor, registered by the module that brings it), asks the
// shown module for that record's editor (or says it is not available), serves the editors'
// lookups and writes, and keeps every write in the outbox under the id of the record it writes
// until the back end answers it. What a tap, "NOVO" or a save does is the module's.
class APP_EXPORT WorkspaceEditorHost : public QObject
{
    Q_OBJECT
public:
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
    // Reads the record of `row` by its editor's read action and opens it over the list row (the
    // row alone when the read fails or the editor reads nothing).
    QCoro::Task<void> openRead(QString editor, Row row);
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
    // A write: under the id of the record it writes (a line, a file, a tab row, never only their
    // parent), kept until answered. A retry sends the kept request as first sent; a create of
    // another child first sends the earlier unanswered one again as itself.
    QCoro::Task<Rows> execute(QString editor, QString action, QString query, Row fields);
    // The same, keeping beside a create the rows its record held just before it (its baseline).
    QCoro::Task<Rows> executeWith(QString editor, QString action, QString query, Row fields, QString baseline);
    // The kept write of (action, query, fields) decided by reading its record again through `area`.
    struct KeptQuestion
    {
        QString action;
        QString query;
        Row fields;
        // A create's rows before it, when the outbox no longer keeps it.
        QString baseline;
    };
    QCoro::Task<KeptWriteRule::Decision> decideKept(QString editor, KeptQuestion question, KeptWriteRule::Area area);
    // Every kept write of this side on `editor`'s record `code` or under it, decided oldest first.
    QCoro::Task<QList<KeptWriteRule::Decision>> decideKeptOn(QString editor, QString code, KeptWriteRule::Area area);

    // Whether a write of this record is kept unanswered: sending it again is a retry.
    bool keeps(const QString &editor, const QString &action, const QString &query, const Row &fields) const;
    // The editor read its record again and found this write there: it is settled (a create by
    // the request it sent, a change by the record it is on).
    void confirmRecorded(const QString &editor, const QString &action, const QString &query, const Row &fields);
    // The outbox rows of this workspace (area, back end, company, user).
    const WriteOutbox &outbox() const { return m_outbox; }
    // The text shown over a record that has a change kept without an answer.
    static QString keptChangeText();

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
    // The record a write is on: a create's ends in "new/" and takes its id after it.
    struct WriteTarget
    {
        QString record;
        bool create = false;
        // A create of a record of its own (a document, an entity), made from its form.
        bool main = false;
    };
    static WriteTarget targetOf(const QString &action, const QString &query, const Row &fields);
    static bool includeEmptyFor(const QString &action);
    // The action as it is sent, with its side ("Supplier.Document.Create").
    QString sideAction(const QString &action) const;
    // A kept write of this workspace's side (a supplier write never comes back as a customer's).
    bool ownSide(const OutboxWrite &write) const;
    // A write kept here or, when the outbox could not keep it, in this run's memory.
    std::optional<OutboxWrite> held(const QString &comId) const;
    bool busyWith(const QString &comId) const;
    // The open record of `editor`'s slot, or null.
    std::optional<OpenRecord> *slotOf(const QString &editor) const;
    QString openRecord(const QString &editor) const;
    QString stampFor(const QString &editor, const QString &record) const;

    OfficeModule *shownModule() const;
    // Sends `write` as it is, kept until an answer settles it.
    QCoro::Task<Rows> sendWrite(OutboxWrite write);
    QCoro::Task<Rows> sendFollowUp(QString editor, QString action, Row fields, Rows reply);
    // Kept creates under the open record (or of its kind's own records) go again as themselves;
    // a kept change of the open record is offered above its editor.
    void confirmKeptCreates(const QString &editor, const QString &record);
    QCoro::Task<void> resendCreate(OutboxWrite write);
    QWidget *offerKeptChange(QWidget *editor, const QString &root, const OpenRecord &open, const OutboxWrite &kept);
    QCoro::Task<void> resendOffered(OutboxWrite write, QString root, Row row, QPointer<QWidget> panel);

    QuenzorService *m_service = nullptr;
    QuenzorSession m_session;
    WorkspaceScreenState *m_state = nullptr;
    WriteOutbox m_outbox;
    // The create each open form sent and has no answer to, by its editor: its next save is that
    // create again.
    QHash<QString, QString> m_formCreate;
    // Writes the outbox could not keep (too large), for a retry in this run.
    QHash<QString, OutboxWrite> m_unkept;
    QSet<QString> m_confirming;
    QSet<QString> m_inFlight;
};
