#pragma once

#include "platform/app_export.h"
#include "pos/models/global_data.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// Gives every close of a ticket one request identifier that survives a restart and a change
// of cashier. A partial close's record keeps the acknowledged reply until the sale workspace
// confirms the close, and refuses any other close of that ticket while one is unresolved; a
// whole close's record keeps only its identifier, until the back end answers. Records live
// in the secure store, one per endpoint, company and ticket.
class APP_EXPORT PosCloseAttemptStore
{
public:
    using ValidityTest = std::function<bool(const QString &reply, const QString &requestId)>;
    using BodyBuilder = std::function<QString(const QString &requestId)>;
    using ComIdSource = std::function<QString()>;
    using Sender = std::function<QCoro::Task<std::optional<QString>>(QString)>;

    struct Attempt
    {
        ValidityTest isValid;
        BodyBuilder buildBody;
        QString snapshot;
        GlobalData session;
        ComIdSource newComId;
        QString ticket;
        Sender sender;
        // What the close asks, as a JSON object text, kept in the record so that the very
        // same close can be sent again when it no longer matches; empty keeps nothing.
        QString request;
    };

    // A pending close sent again as it was: its own request id, a body built now.
    struct Resend
    {
        ValidityTest isValid;
        BodyBuilder buildBody;
        GlobalData session;
        QString ticket;
        QString comId; // the pending record's
        Sender sender;
    };

    // One attempt. The reply text (the stored one when this close was already
    // acknowledged), or PosCloseUncertainException when another close of the ticket is
    // running or pending, or when no answer came. A pending record that no longer
    // matches but kept its request fails with PosClosePendingException.
    QCoro::Task<QString> send(Attempt attempt);
    // Sends the ticket's pending close again under its request id, or returns its stored
    // reply; PosCloseUncertainException when the record is no longer that close or no
    // answer came.
    QCoro::Task<QString> resend(Resend resend);
    // The ticket's pending close that kept its request, if any; PosCloseRecordUnavailableException
    // when the store cannot be read.
    struct Pending
    {
        QString comId;
        QString request; // JSON object text
    };
    QCoro::Task<std::optional<Pending>> pending(GlobalData session, QString ticket);
    // Forgets the ticket's record: its next close starts with a new identifier.
    QCoro::Task<void> confirm(GlobalData session, QString ticket);

    // The request id of a whole close of the ticket asking `content` (its envelope without
    // session and id): the one its record keeps since an unanswered attempt of that same close,
    // else a new one recorded before it is sent. A new unrecorded id when the store cannot be
    // used; PosCloseUncertainException while a partial close of the ticket is unresolved.
    QCoro::Task<QString> wholeCloseId(GlobalData session, QString ticket, QString content, ComIdSource newComId);
    // The back end answered the whole close sent under `comId`: its next close is a new write.
    QCoro::Task<void> wholeCloseAnswered(GlobalData session, QString ticket, QString comId);

    // "pos.close.pending." + SHA-256 of "apiUrl|empresa|ticket", lower-case hex.
    static QString recordKey(const GlobalData &session, const QString &ticket);
    // SHA-256 of the envelope without request id, "|", and the caller's snapshot.
    static QString fingerprint(const QString &envelopeWithoutId, const QString &snapshot);
    // The stored record's text: {"fingerprint", "comId"[, "request"][, "response"]} in that
    // order; `request` is a JSON object text, empty for none.
    static QString recordText(const QString &fingerprint, const QString &comId, const QString &request = QString(),
                              const std::optional<QString> &response = std::nullopt);
};
