/*
 * Makes closing a ticket repeatable without doing it twice. send() claims the ticket in a
 * process-wide set, then looks for a stored record: a matching one supplies its request identifier
 * and perhaps the finished reply, a differing one stops the attempt, and with none a new
 * identifier is stored before sending. The record outlives send() in every outcome, and confirm()
 * is what removes it, so it must be called once the close is settled.
 */
#include "pos/services/pos_close_attempt_store.h"

#include "platform/data/ordered_json.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/secure_storage.h"
#include "pos/services/pos_close_uncertain_exception.h"

#include <QCryptographicHash>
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
    // A copy would free the key when it died, while the original attempt was still running.
    RunningClose(const RunningClose &) = delete;
    RunningClose &operator=(const RunningClose &) = delete;

private:
    QString m_key;
};

QString sha256Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}
} // namespace PosCloseAttemptStoreDetail

// Hashing gives a key of fixed length and keeps the address, company and ticket out of the storage
// key.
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

QString PosCloseAttemptStore::recordText(const QString &fingerprint, const QString &comId,
                                         const std::optional<QString> &response)
{
    OrderedJson record = OrderedJson::object();
    record["fingerprint"] = Json::toStd(fingerprint);
    record["comId"] = Json::toStd(comId);
    if (response) {
        record["response"] = Json::toStd(*response);
    }
    return Json::dump(record);
}

QCoro::Task<QString> PosCloseAttemptStore::send(ValidityTest isValid, BodyBuilder buildBody, QString snapshot,
                                                GlobalData session, ComIdSource newComId, QString ticket,
                                                Sender sender)
{
    const QString key = recordKey(session, ticket);
    // The check and the claim come before the first co_await, so a second attempt cannot slip in
    // between them. The guard lives in the coroutine frame and frees the key on return and on
    // exception alike.
    if (PosCloseAttemptStoreDetail::running().contains(key)) {
        throw PosCloseUncertainException();
    }
    const PosCloseAttemptStoreDetail::RunningClose runningClose(key);

    // Covers everything sent but the request id; envelope errors surface here, before
    // anything is stored or sent.
    const QString expected = fingerprint(buildBody(QString()), snapshot);

    SecureStorage &storage = plugin<SecureStorage>();
    const std::optional<QString> stored = co_await storage.read(key);
    QString comId;
    std::optional<QString> response;
    if (stored) {
        // Not JSON, or JSON of another kind: the reader's own error.
        const OrderedJson record = OrderedJson::parse(Json::toStd(*stored));
        if (!record.is_object()) {
            (void)record.at("fingerprint"); // throws the reader's type error
        }
        const auto fingerprintField = record.find("fingerprint");
        const auto comIdField = record.find("comId");
        const bool matches = fingerprintField != record.end() && fingerprintField->is_string()
            && Json::toQString(fingerprintField->get<std::string>()) == expected && comIdField != record.end()
            && comIdField->is_string() && !comIdField->get<std::string>().empty();
        // A different fingerprint means another close of this ticket is still open; a record
        // without a usable identifier is refused as well, since there would be nothing to repeat.
        if (!matches) {
            throw PosCloseUncertainException();
        }
        comId = Json::toQString(comIdField->get<std::string>());
        const auto responseField = record.find("response");
        if (responseField != record.end() && responseField->is_string()) {
            response = Json::toQString(responseField->get<std::string>());
        }
    } else {
        comId = newComId();
        // Written before anything is sent: a lost reply leaves the identifier to repeat.
        co_await storage.write(key, recordText(expected, comId));
    }

    // Built even when a stored reply is about to be returned, so errors from the builder surface
    // in both cases.
    const QString body = buildBody(comId);
    if (response) {
        co_return *response; // acknowledged earlier: nothing is sent again
    }
    const std::optional<QString> reply = co_await sender(body);
    // The record keeps its identifier without a reply, so the next attempt with the same content
    // sends the same request again.
    if (!reply || reply->trimmed().isEmpty()) {
        throw PosCloseUncertainException();
    }
    // A reply that fails the test is still returned to the caller but not stored, so repeating the
    // close contacts the server again under the same identifier.
    if (isValid(*reply, comId)) {
        co_await storage.write(key, recordText(expected, comId, *reply));
    }
    co_return *reply;
}

QCoro::Task<void> PosCloseAttemptStore::confirm(GlobalData session, QString ticket)
{
    co_await plugin<SecureStorage>().remove(recordKey(session, ticket));
}
