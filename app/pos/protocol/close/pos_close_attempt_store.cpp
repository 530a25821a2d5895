#include "pos/protocol/close/pos_close_attempt_store.h"

#include "pos/protocol/close/pos_close_attempt_record.h"
#include "pos/protocol/close/pos_close_pending_exception.h"
#include "pos/protocol/close/pos_close_record_unavailable_exception.h"
#include "pos/protocol/close/pos_close_uncertain_exception.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDebug>
#include <QSet>

// Named (not anonymous): the attempt's coroutine frame holds it.
namespace PosCloseAttemptStoreDetail {
// Process-wide keys of the closes now in progress.
QSet<QString> &running()
{
    static QSet<QString> keys;
    return keys;
}

// Holds a key in the running set for the lifetime of one attempt.
class RunningClose
{
public:
    explicit RunningClose(QString key)
        : m_key(std::move(key))
    {
        running().insert(m_key);
    }
    ~RunningClose() { running().remove(m_key); }
    RunningClose(const RunningClose &) = delete;
    RunningClose &operator=(const RunningClose &) = delete;

private:
    QString m_key;
};

QString sha256Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString runningKey(const GlobalData &session, const QString &ticket)
{
    return session.apiUrl + QLatin1Char('|') + session.empresa + QLatin1Char('|') + ticket;
}

// Closes the cashier agreed to send although this computer cannot keep their record.
QSet<QString> &unrecordedAgreed()
{
    static QSet<QString> keys;
    return keys;
}

// Whether the close of `key` may go without a record; the agreement holds for one close.
bool takeUnrecordedAgreement(const QString &key)
{
    return unrecordedAgreed().remove(key);
}

// The outbox's columns take no NULL, which is how a null text is bound: empty ones go as "".
QString notNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// A whole close's fingerprint: what it asks, whoever is signed in to ask it.
const QString wholeCloseMark = QStringLiteral("whole-close|");

// The ticket's close in the outbox, read; throws the JSON reader's error for a row that is
// not a record.
struct KeptClose
{
    OutboxWrite row;
    PosCloseAttemptRecord record;
    bool whole = false;
};

std::optional<KeptClose> keptClose(const WriteOutbox &outbox, const QString &ticket)
{
    const QString name = PosCloseAttemptStore::recordName(ticket);
    for (const QString &action : {PosCloseAttemptStore::partialAction, PosCloseAttemptStore::wholeAction}) {
        const std::optional<OutboxWrite> row = outbox.forRecord(action, name);
        if (!row) {
            continue;
        }
        KeptClose kept{*row, PosCloseAttemptRecord::read(row->request), action == PosCloseAttemptStore::wholeAction};
        kept.record.response.reset();
        if (!kept.whole && !row->stamp.isEmpty()) {
            kept.record.response = row->stamp;
        }
        return kept;
    }
    return std::nullopt;
}

// The row of `record`: the request as it was first kept, the acknowledged reply in its stamp.
OutboxWrite closeRow(const QString &action, const QString &ticket, const PosCloseAttemptRecord &record)
{
    OutboxWrite row;
    row.record = PosCloseAttemptStore::recordName(ticket);
    row.action = action;
    row.comId = record.comId;
    row.request = PosCloseAttemptStore::recordText(record.fingerprint, record.comId, record.request);
    row.stamp = notNull(record.response.value_or(QString()));
    return row;
}

// Sends `body`; an accepted reply is kept in the record, so repeating returns it unsent.
QCoro::Task<QString> deliver(WriteOutbox outbox, PosCloseAttemptRecord record, QString body,
                             PosCloseAttemptStore::ValidityTest isValid, PosCloseAttemptStore::Sender sender)
{
    const std::optional<QString> reply = co_await sender(std::move(body));
    if (!reply || reply->trimmed().isEmpty()) {
        throw PosCloseUncertainException();
    }
    if (isValid(*reply, record.comId)) {
        // The acknowledgement settles the close: its document is read back afterwards, and a
        // read that fails is said and tried again from the history, never a block on the ticket.
        outbox.settle(record.comId);
    }
    co_return *reply;
}
} // namespace PosCloseAttemptStoreDetail

WriteOutbox PosCloseAttemptStore::outbox(const GlobalData &session)
{
    using PosCloseAttemptStoreDetail::notNull;
    return WriteOutbox({QStringLiteral("pos"), notNull(session.apiUrl), notNull(session.empresa), notNull(QString())});
}

QString PosCloseAttemptStore::recordName(const QString &ticket)
{
    return QStringLiteral("Ticket/") + ticket;
}

QString PosCloseAttemptStore::fingerprint(const QString &envelopeWithoutId, const QString &snapshot)
{
    return PosCloseAttemptStoreDetail::sha256Hex(envelopeWithoutId + QLatin1Char('|') + snapshot);
}

QString PosCloseAttemptStore::recordText(const QString &fingerprint, const QString &comId, const QString &request,
                                         const std::optional<QString> &response)
{
    return PosCloseAttemptRecord{fingerprint, comId, request, response}.text();
}

QCoro::Task<QString> PosCloseAttemptStore::send(Attempt attempt)
{
    using namespace PosCloseAttemptStoreDetail;
    const QString key = runningKey(attempt.session, attempt.ticket);
    if (running().contains(key)) {
        throw PosCloseUncertainException();
    }
    const RunningClose runningClose(key);

    // Covers everything sent but the request id; envelope errors surface here, before
    // anything is stored or sent.
    const QString expected = fingerprint(attempt.buildBody(QString()), attempt.snapshot);

    const WriteOutbox box = outbox(attempt.session);
    const std::optional<KeptClose> kept = keptClose(box, attempt.ticket);
    PosCloseAttemptRecord record;
    // An unanswered whole close of a ticket still open gives way to the partial one asked now.
    if (kept && !kept->whole) {
        record = kept->record;
        if (record.fingerprint != expected || record.comId.isEmpty()) {
            if (!record.comId.isEmpty() && !record.request.isEmpty()) {
                throw PosClosePendingException(record.comId, record.request);
            }
            throw PosCloseUncertainException();
        }
    } else {
        record.fingerprint = expected;
        record.comId = attempt.newComId();
        record.request = attempt.request;
        // Kept before anything is sent: a lost reply leaves the identifier to repeat.
        if (box.keep(closeRow(partialAction, attempt.ticket, record)) != WriteOutbox::Kept::kept
            && !takeUnrecordedAgreement(key)) {
            qWarning().noquote() << QStringLiteral("pending close: record not kept");
            throw PosCloseRecordUnavailableException();
        }
        if (kept) {
            box.settle(kept->row.comId);
        }
    }

    QString body = attempt.buildBody(record.comId);
    if (record.response) {
        co_return *record.response; // acknowledged earlier: nothing is sent again
    }
    co_return co_await deliver(box, std::move(record), std::move(body), std::move(attempt.isValid),
                               std::move(attempt.sender));
}

QCoro::Task<QString> PosCloseAttemptStore::resend(Resend resend)
{
    using namespace PosCloseAttemptStoreDetail;
    const QString key = runningKey(resend.session, resend.ticket);
    if (running().contains(key)) {
        throw PosCloseUncertainException();
    }
    const RunningClose runningClose(key);

    const WriteOutbox box = outbox(resend.session);
    const std::optional<KeptClose> kept = keptClose(box, resend.ticket);
    // Confirmed or replaced meanwhile: this is no longer the close that was offered.
    if (!kept || kept->whole || resend.comId.isEmpty() || kept->record.comId != resend.comId
        || kept->record.request.isEmpty()) {
        throw PosCloseUncertainException();
    }
    PosCloseAttemptRecord record = kept->record;
    QString body = resend.buildBody(record.comId);
    if (record.response) {
        co_return *record.response;
    }
    co_return co_await deliver(box, std::move(record), std::move(body), std::move(resend.isValid),
                               std::move(resend.sender));
}

QCoro::Task<std::optional<PosCloseAttemptStore::Pending>> PosCloseAttemptStore::pending(GlobalData session,
                                                                                       QString ticket)
{
    using namespace PosCloseAttemptStoreDetail;
    const std::optional<KeptClose> kept = keptClose(outbox(session), ticket);
    if (!kept || kept->whole || kept->record.comId.isEmpty() || kept->record.request.isEmpty()) {
        co_return std::nullopt;
    }
    co_return Pending{kept->record.comId, kept->record.request};
}

QCoro::Task<void> PosCloseAttemptStore::confirm(GlobalData session, QString ticket)
{
    const WriteOutbox box = outbox(session);
    const QString name = recordName(ticket);
    for (const OutboxWrite &row : box.all(partialAction)) {
        if (row.record == name) {
            box.settle(row.comId);
        }
    }
    co_return;
}

QCoro::Task<QString> PosCloseAttemptStore::wholeCloseId(WholeClose close)
{
    using namespace PosCloseAttemptStoreDetail;
    const WriteOutbox box = outbox(close.session);
    const QString mark = wholeCloseMark + sha256Hex(close.content);
    std::optional<KeptClose> kept;
    try {
        kept = keptClose(box, close.ticket);
    } catch (const std::exception &e) {
        // A row that is not a record proves nothing of this close, which goes on as a new one.
        qWarning().noquote() << QStringLiteral("pending close: unreadable record:") << e.what();
    }
    if (kept && !kept->whole && kept->record.response) {
        // Acknowledged by an earlier version that kept it until its document was read: done.
        box.settle(kept->row.comId);
        kept.reset();
    }
    if (kept && !kept->whole) {
        throw PosCloseUncertainException();
    }
    if (kept && kept->record.fingerprint == mark && !kept->record.comId.isEmpty()) {
        co_return kept->record.comId;
    }
    // Another close asked of a ticket still open: a write of its own, in place of the other.
    PosCloseAttemptRecord record;
    record.fingerprint = mark;
    record.comId = close.newComId();
    record.request = close.request;
    // Kept before anything is sent: a lost reply or a restart leaves the close to repeat.
    if (box.keep(closeRow(wholeAction, close.ticket, record)) != WriteOutbox::Kept::kept
        && !takeUnrecordedAgreement(runningKey(close.session, close.ticket))) {
        // Said before it goes: a lost reply would leave no trace of it on this computer.
        throw PosCloseRecordUnavailableException();
    }
    if (kept) {
        box.settle(kept->row.comId);
    }
    co_return record.comId;
}

QCoro::Task<void> PosCloseAttemptStore::wholeCloseAnswered(GlobalData session, QString ticket, QString comId)
{
    const WriteOutbox box = outbox(session);
    const std::optional<OutboxWrite> row = box.byComId(comId);
    if (row && row->action == wholeAction && row->record == recordName(ticket)) {
        box.settle(comId);
    }
    co_return;
}

void PosCloseAttemptStore::sendNextUnrecorded(const GlobalData &session, const QString &ticket)
{
    PosCloseAttemptStoreDetail::unrecordedAgreed().insert(PosCloseAttemptStoreDetail::runningKey(session, ticket));
}

void PosCloseAttemptStore::wholeCloseIssued(const GlobalData &session, const QString &ticket)
{
    const WriteOutbox box = outbox(session);
    for (const OutboxWrite &row : box.all(wholeAction)) {
        if (row.record == recordName(ticket)) {
            box.settle(row.comId);
        }
    }
}

QList<PosCloseAttemptStore::Pending> PosCloseAttemptStore::unansweredWholeCloses(const GlobalData &session)
{
    QList<Pending> found;
    for (const OutboxWrite &row : outbox(session).all(wholeAction)) {
        try {
            const PosCloseAttemptRecord record = PosCloseAttemptRecord::read(row.request);
            if (!record.comId.isEmpty() && record.comId == row.comId && !record.request.isEmpty()) {
                found.append(Pending{record.comId, record.request});
            }
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("pending close: unreadable record:") << e.what();
        }
    }
    return found;
}

QList<PosCloseAttemptStore::Pending> PosCloseAttemptStore::unansweredPartialCloses(const GlobalData &session)
{
    QList<Pending> found;
    for (const OutboxWrite &row : outbox(session).all(partialAction)) {
        try {
            const PosCloseAttemptRecord record = PosCloseAttemptRecord::read(row.request);
            if (!record.request.isEmpty() && row.stamp.isEmpty()) {
                found.append(Pending{record.comId, record.request});
            }
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("pending close: unreadable record:") << e.what();
        }
    }
    return found;
}

namespace {
QString toldRecord(const QString &table)
{
    return QStringLiteral("Table/") + table;
}
} // namespace

void PosCloseAttemptStore::keepTold(const GlobalData &session, const Told &told)
{
    QJsonObject object;
    object.insert(QStringLiteral("table"), told.table);
    object.insert(QStringLiteral("document"), told.document);
    object.insert(QStringLiteral("amount"), told.amount);
    object.insert(QStringLiteral("time"), told.time);
    object.insert(QStringLiteral("sale"), QJsonArray::fromStringList(told.sale));
    object.insert(QStringLiteral("partial"), told.partial);
    object.insert(QStringLiteral("rest"), QJsonArray::fromStringList(told.rest));
    OutboxWrite row;
    row.record = toldRecord(told.table);
    row.action = toldAction;
    // One per table: a newer one takes the older one's place.
    row.comId = QStringLiteral("told|") + told.table;
    row.request = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    if (outbox(session).keep(row) != WriteOutbox::Kept::kept) {
        qWarning().noquote() << QStringLiteral("told close: not kept");
    }
}

std::optional<PosCloseAttemptStore::Told> PosCloseAttemptStore::told(const GlobalData &session, const QString &table)
{
    const std::optional<OutboxWrite> row = outbox(session).forRecord(toldAction, toldRecord(table));
    if (!row) {
        return std::nullopt;
    }
    const QJsonObject object = QJsonDocument::fromJson(row->request.toUtf8()).object();
    if (object.value(QStringLiteral("table")).toString() != table) {
        return std::nullopt;
    }
    Told told;
    told.table = table;
    told.document = object.value(QStringLiteral("document")).toString();
    told.amount = object.value(QStringLiteral("amount")).toString();
    told.time = object.value(QStringLiteral("time")).toString();
    for (const QJsonValue &unit : object.value(QStringLiteral("sale")).toArray()) {
        told.sale.append(unit.toString());
    }
    told.partial = object.value(QStringLiteral("partial")).toBool();
    for (const QJsonValue &unit : object.value(QStringLiteral("rest")).toArray()) {
        told.rest.append(unit.toString());
    }
    return told;
}

void PosCloseAttemptStore::forgetTold(const GlobalData &session, const QString &table)
{
    const WriteOutbox box = outbox(session);
    if (const std::optional<OutboxWrite> row = box.forRecord(toldAction, toldRecord(table))) {
        box.settle(row->comId);
    }
}
