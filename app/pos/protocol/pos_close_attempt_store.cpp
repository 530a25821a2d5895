#include "pos/protocol/pos_close_attempt_store.h"

#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/secure_storage.h"
#include "pos/protocol/pos_close_attempt_record.h"
#include "pos/protocol/pos_close_pending_exception.h"
#include "pos/protocol/pos_close_record_unavailable_exception.h"
#include "pos/protocol/pos_close_uncertain_exception.h"

#include <QCryptographicHash>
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

using StoredRecord = PosCloseAttemptRecord;

// A whole close's fingerprint: what it asks, whoever is signed in to ask it.
const QString wholeCloseMark = QStringLiteral("whole-close|");

bool isWholeClose(const StoredRecord &record)
{
    return record.fingerprint.startsWith(wholeCloseMark);
}

StoredRecord readRecord(const QString &text)
{
    return PosCloseAttemptRecord::read(text);
}

// The stored record's text; PosCloseRecordUnavailableException when the store cannot be used.
QCoro::Task<std::optional<QString>> readStored(QString key)
{
    std::optional<QString> stored;
    bool unavailable = false;
    try {
        stored = co_await plugin<SecureStorage>().read(std::move(key));
    } catch (const PluginError &e) {
        qWarning().noquote() << QStringLiteral("pending close: secure store unavailable:") << e.message();
        unavailable = true;
    }
    if (unavailable) {
        throw PosCloseRecordUnavailableException();
    }
    co_return stored;
}

// Sends `body`; an accepted reply is kept in the record, so repeating returns it unsent.
QCoro::Task<QString> deliver(QString key, StoredRecord record, QString body, PosCloseAttemptStore::ValidityTest isValid,
                             PosCloseAttemptStore::Sender sender)
{
    const std::optional<QString> reply = co_await sender(std::move(body));
    if (!reply || reply->trimmed().isEmpty()) {
        throw PosCloseUncertainException();
    }
    if (isValid(*reply, record.comId)) {
        try {
            co_await plugin<SecureStorage>().write(
                key, PosCloseAttemptStore::recordText(record.fingerprint, record.comId, record.request, *reply));
        } catch (const PluginError &e) {
            // The close is issued all the same; the record keeps its request id, and the
            // back end answers a repeat with this same acknowledgement.
            qWarning().noquote() << QStringLiteral("pending close: acknowledgement not kept:") << e.message();
        }
    }
    co_return *reply;
}
} // namespace PosCloseAttemptStoreDetail

QString PosCloseAttemptStore::recordKey(const GlobalData &session, const QString &ticket)
{
    return QStringLiteral("pos.close.pending.")
        + PosCloseAttemptStoreDetail::sha256Hex(session.apiUrl + QLatin1Char('|') + session.empresa + QLatin1Char('|')
                                                + ticket);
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
    const QString key = recordKey(attempt.session, attempt.ticket);
    if (running().contains(key)) {
        throw PosCloseUncertainException();
    }
    const RunningClose runningClose(key);

    // Covers everything sent but the request id; envelope errors surface here, before
    // anything is stored or sent.
    const QString expected = fingerprint(attempt.buildBody(QString()), attempt.snapshot);

    const std::optional<QString> stored = co_await readStored(key);
    StoredRecord record;
    if (stored) {
        record = readRecord(*stored);
    }
    // An unanswered whole close of a ticket still open gives way to the partial one asked now.
    if (stored && !isWholeClose(record)) {
        if (record.fingerprint != expected || record.comId.isEmpty()) {
            if (!record.comId.isEmpty() && !record.request.isEmpty()) {
                throw PosClosePendingException(record.comId, record.request);
            }
            throw PosCloseUncertainException();
        }
    } else {
        record = StoredRecord();
        record.fingerprint = expected;
        record.comId = attempt.newComId();
        record.request = attempt.request;
        // Written before anything is sent: a lost reply leaves the identifier to repeat.
        bool unavailable = false;
        try {
            co_await plugin<SecureStorage>().write(key, recordText(record.fingerprint, record.comId, record.request));
        } catch (const PluginError &e) {
            qWarning().noquote() << QStringLiteral("pending close: record not written:") << e.message();
            unavailable = true;
        }
        if (unavailable) {
            throw PosCloseRecordUnavailableException();
        }
    }

    QString body = attempt.buildBody(record.comId);
    if (record.response) {
        co_return *record.response; // acknowledged earlier: nothing is sent again
    }
    co_return co_await deliver(key, std::move(record), std::move(body), std::move(attempt.isValid),
                               std::move(attempt.sender));
}

QCoro::Task<QString> PosCloseAttemptStore::resend(Resend resend)
{
    using namespace PosCloseAttemptStoreDetail;
    const QString key = recordKey(resend.session, resend.ticket);
    if (running().contains(key)) {
        throw PosCloseUncertainException();
    }
    const RunningClose runningClose(key);

    const std::optional<QString> stored = co_await readStored(key);
    StoredRecord record = stored ? readRecord(*stored) : StoredRecord();
    // Confirmed or replaced meanwhile: this is no longer the close that was offered.
    if (resend.comId.isEmpty() || record.comId != resend.comId || record.request.isEmpty()) {
        throw PosCloseUncertainException();
    }
    QString body = resend.buildBody(record.comId);
    if (record.response) {
        co_return *record.response;
    }
    co_return co_await deliver(key, std::move(record), std::move(body), std::move(resend.isValid),
                               std::move(resend.sender));
}

QCoro::Task<std::optional<PosCloseAttemptStore::Pending>> PosCloseAttemptStore::pending(GlobalData session,
                                                                                       QString ticket)
{
    using namespace PosCloseAttemptStoreDetail;
    const std::optional<QString> stored = co_await readStored(recordKey(session, ticket));
    if (!stored) {
        co_return std::nullopt;
    }
    const StoredRecord record = readRecord(*stored);
    if (record.comId.isEmpty() || record.request.isEmpty()) {
        co_return std::nullopt;
    }
    co_return Pending{record.comId, record.request};
}

QCoro::Task<void> PosCloseAttemptStore::confirm(GlobalData session, QString ticket)
{
    co_await plugin<SecureStorage>().remove(recordKey(session, ticket));
}

QCoro::Task<QString> PosCloseAttemptStore::wholeCloseId(GlobalData session, QString ticket, QString content,
                                                       ComIdSource newComId)
{
    using namespace PosCloseAttemptStoreDetail;
    const QString key = recordKey(session, ticket);
    const QString mark = wholeCloseMark + sha256Hex(content);
    std::optional<QString> stored;
    bool unavailable = false;
    try {
        stored = co_await readStored(key);
    } catch (const PosCloseRecordUnavailableException &) {
        unavailable = true;
    }
    if (unavailable) {
        co_return newComId(); // a whole close never depended on the store
    }
    if (stored) {
        const StoredRecord record = readRecord(*stored);
        if (!isWholeClose(record)) {
            throw PosCloseUncertainException();
        }
        if (record.fingerprint == mark && !record.comId.isEmpty()) {
            co_return record.comId;
        }
        // Another close asked of a ticket still open: a write of its own.
    }
    const QString comId = newComId();
    try {
        // Written before anything is sent: a lost reply leaves the identifier to repeat.
        co_await plugin<SecureStorage>().write(key, recordText(mark, comId));
    } catch (const PluginError &e) {
        qWarning().noquote() << QStringLiteral("pending close: record not written:") << e.message();
    }
    co_return comId;
}

QCoro::Task<void> PosCloseAttemptStore::wholeCloseAnswered(GlobalData session, QString ticket, QString comId)
{
    using namespace PosCloseAttemptStoreDetail;
    const QString key = recordKey(session, ticket);
    try {
        const std::optional<QString> stored = co_await plugin<SecureStorage>().read(key);
        if (stored && readRecord(*stored).comId == comId) {
            co_await plugin<SecureStorage>().remove(key);
        }
    } catch (const PluginError &e) {
        // Left behind, the record only makes the next close repeat an answered id, which the
        // back end answers with what it did then.
        qWarning().noquote() << QStringLiteral("pending close: record not cleared:") << e.message();
    }
}
