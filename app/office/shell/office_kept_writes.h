#pragma once

#include "core/client/kept_write_rule.h"
#include "core/client/quenzor_session.h"
#include "core/client/write_outbox.h"
#include "office/shell/workspace_editor_callbacks.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QuenzorService;
class QWidget;
class WorkspaceScreenState;

// The office's writes and the outbox that keeps them: each write goes under the id of the record
// it writes (a line, a file, a tab row, never only their parent) and stays kept until the back
// end answers it. This is where the office resends a kept write, always as itself under its id:
// a retry, an earlier unanswered write before a later one, a kept create when its record opens
// again, and the kept change its editor offers (WorkspaceEditorHost). After a lost reply, and
// before any later write on its record, the kept write is sent again as first sent and settled
// by the answer to its own id (KeptWriteRule::settleByItsId); a read only shows the record.
class APP_EXPORT OfficeKeptWrites : public QObject
{
    Q_OBJECT
public:
    // `state` gives the open record whose change stamp a write carries; `workspace` shows what a
    // resent create came to.
    OfficeKeptWrites(QuenzorService *service, QuenzorSession session, const WorkspaceScreenState *state,
                     QWidget *workspace, QObject *parent = nullptr);
    ~OfficeKeptWrites() override;

    // True for an action that changes something on the back end (it then carries the id of
    // the user's action, kept across retries).
    static bool writes(const QString &action);
    // True while a write waits for its answer.
    bool inFlight() const { return !m_inFlight.isEmpty(); }
    // The outbox rows of this workspace (area, back end, company, user).
    const WriteOutbox &outbox() const { return m_outbox; }

    // A write of `editor`'s records, kept until answered. A retry sends the kept request as
    // first sent; a create of another child first sends the earlier unanswered one again as
    // itself. A read goes as it is.
    QCoro::Task<Rows> execute(QString editor, QString action, QString query, Row fields);
    // Whether a write of this record is kept unanswered: sending it again is a retry.
    bool keeps(const QString &action, const QString &query, const Row &fields) const;
    using Show = KeptShow;
    // The kept write of (action, query, fields) as first sent; none when nothing keeps it.
    std::optional<OutboxWrite> keptWrite(const QString &action, const QString &query, const Row &fields) const;
    // Sends a kept write again exactly as first sent, under its id: its answer settles it
    // (applied, or refused in words); with no answer it stays kept. Then `show` reads the record.
    QCoro::Task<KeptWriteRule::Answer> settleKept(OutboxWrite write, Show show);
    // The same for every kept write of this side on `editor`'s record `code` or under it, oldest
    // first, stopping at the first one left unanswered.
    QCoro::Task<QList<KeptWriteRule::Answer>> settleKeptOn(QString editor, QString code, Show show);

    // A correction of a kept create: the create goes again as first sent under its id, and on its
    // answer the correction goes as a change of the row that answer names.
    QCoro::Task<KeptCorrectionAnswer> correctKeptCreate(QString editor, KeptCreateCorrection correction);
    // Whether a failure is the back end's answer turning a write down (it is then settled).
    static bool refusedInWords(const std::exception &failure);

    // The form of `editor` closed: what it left unanswered stays kept, no longer its next save's.
    void formClosed(const QString &editor);
    // `editor`'s record `record` ("Document/FT 1", empty for a new one) opens: kept creates under
    // it, or of its kind's own records, are resent as themselves.
    void resendKeptCreates(const QString &editor, const QString &record);
    // A kept change of `record` or of a row under it, not being sent now: what its editor offers.
    std::optional<OutboxWrite> keptChangeOn(const QString &record) const;
    // The offered change resent as itself; ends with its answer's rows, or throws as the send
    // does (a refusal settles it).
    QCoro::Task<Rows> resendKeptChange(OutboxWrite write);
    // The offered change put aside.
    void discard(const QString &comId);

Q_SIGNALS:
    // A kept create was resent and answered (or failed): the list may hold it now.
    void keptCreateResent();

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
    // The change stamp of `editor`'s open record when `record` is it or under it.
    QString stampFor(const QString &editor, const QString &record) const;

    // Sends `write` as it is, kept until an answer settles it.
    QCoro::Task<Rows> sendWrite(OutboxWrite write);
    QCoro::Task<Rows> sendFollowUp(QString editor, QString action, Row fields, Rows reply);
    // The change of the row named in `reply` by `rowKeys`; none when it names no row.
    QCoro::Task<std::optional<Rows>> changeOfMade(QString editor, QString changeAction, QString query, Row fields,
                                                  Rows reply, QStringList rowKeys);
    // `write` sent again under its id; any failure that is not the back end's is no answer.
    QCoro::Task<Rows> resendAsSent(OutboxWrite write);
    QCoro::Task<void> resendCreate(OutboxWrite write);

    QuenzorService *m_service = nullptr;
    QuenzorSession m_session;
    const WorkspaceScreenState *m_state = nullptr;
    QPointer<QWidget> m_workspace;
    WriteOutbox m_outbox;
    // The create each open form sent and has no answer to, by its editor: its next save is that
    // create again.
    QHash<QString, QString> m_formCreate;
    // Writes the outbox could not keep (too large), for a retry in this run.
    QHash<QString, OutboxWrite> m_unkept;
    QSet<QString> m_confirming;
    QSet<QString> m_inFlight;
};
