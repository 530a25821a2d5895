#pragma once

#include "platform/app_export.h"
#include "pos/models/global_data.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// Gives every partial close of a ticket one request identifier that survives a restart,
// keeps the acknowledged reply until the sale workspace confirms the close, and refuses
// any other close of that ticket while one is unresolved. Records live in the secure
// store, one per endpoint, company and ticket.
class APP_EXPORT PosCloseAttemptStore
{
public:
    using ValidityTest = std::function<bool(const QString &reply, const QString &requestId)>;
    using BodyBuilder = std::function<QString(const QString &requestId)>;
    using ComIdSource = std::function<QString()>;
    using Sender = std::function<QCoro::Task<std::optional<QString>>(QString)>;

    // One attempt. The reply text (the stored one when this close was already
    // acknowledged), or PosCloseUncertainException when another close of the ticket is
    // running or pending, or when no answer came.
    QCoro::Task<QString> send(ValidityTest isValid, BodyBuilder buildBody, QString snapshot, GlobalData session,
                              ComIdSource newComId, QString ticket, Sender sender);
    // Forgets the ticket's record: its next close starts with a new identifier.
    QCoro::Task<void> confirm(GlobalData session, QString ticket);

    // "pos.close.pending." + SHA-256 of "apiUrl|empresa|ticket", lower-case hex.
    static QString recordKey(const GlobalData &session, const QString &ticket);
    // SHA-256 of the envelope without request id, "|", and the caller's snapshot.
    static QString fingerprint(const QString &envelopeWithoutId, const QString &snapshot);
    // The stored record's text: {"fingerprint", "comId"[, "response"]} in that order.
    static QString recordText(const QString &fingerprint, const QString &comId,
                              const std::optional<QString> &response = std::nullopt);
};
