#pragma once

#include "core/client/write_outbox.h"
#include "platform/app_export.h"
#include "pos/models/global_data.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Gives every close of a ticket one request identifier that survives a restart and a change
// of cashier. A partial close's record is settled by its acknowledgement, and refuses any
// other close of that ticket while it is unanswered; a whole close's record keeps its identifier and what it asked until the back end answers, so
// that one cut off by a restart can be offered again. Records are rows of the local outbox
// (area "pos", the till's endpoint and company, no user: any cashier of the till resends
// them), one close per ticket ("Ticket/<ticket>"); they need no keyring.
class APP_EXPORT PosCloseAttemptStore
{
public:
    using ValidityTest = std::function<bool(const QString &reply, const QString &requestId)>;
    using BodyBuilder = std::function<QString(const QString &requestId)>;
    using ComIdSource = std::function<QString()>;
    using Sender = std::function<QCoro::Task<std::optional<QString>>(QString)>;

    static inline const QString partialAction = QStringLiteral("POS.PartialClose");
    static inline const QString wholeAction = QStringLiteral("POS.Close");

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

    // A whole close about to be sent.
    struct WholeClose
    {
        GlobalData session;
        QString ticket;
        QString content; // its envelope without session and request id
        QString request; // what is kept to send it again (a JSON object text), or empty
        ComIdSource newComId;
    };

    // One attempt. The reply text (the stored one when this close was already
    // acknowledged), or PosCloseUncertainException when another close of the ticket is
    // running or pending, or when no answer came. A pending record that no longer
    // matches but kept its request fails with PosClosePendingException; a record that
    // cannot be kept with PosCloseRecordUnavailableException, nothing sent.
    QCoro::Task<QString> send(Attempt attempt);
    // Sends the ticket's pending close again under its request id, or returns its stored
    // reply; PosCloseUncertainException when the record is no longer that close or no
    // answer came.
    QCoro::Task<QString> resend(Resend resend);
    // The ticket's pending partial close that kept its request, if any.
    struct Pending
    {
        QString comId;
        QString request; // JSON object text
    };
    QCoro::Task<std::optional<Pending>> pending(GlobalData session, QString ticket);
    // Forgets the ticket's partial close: its next close starts with a new identifier.
    QCoro::Task<void> confirm(GlobalData session, QString ticket);

    // The request id of a whole close asking `content`: the one its record keeps since an
    // unanswered attempt of that same close, else a new one recorded before it is sent.
    // PosCloseUncertainException while a partial close of the ticket is unanswered;
    // PosCloseRecordUnavailableException when the record cannot be kept and the cashier has
    // not agreed to send it without one.
    QCoro::Task<QString> wholeCloseId(WholeClose close);
    // The back end answered the whole close sent under `comId`: its next close is a new write.
    QCoro::Task<void> wholeCloseAnswered(GlobalData session, QString ticket, QString comId);
    // The cashier agreed that the next close of `ticket` goes although this computer cannot
    // keep its record (a lost reply then leaves nothing to offer: the history tells).
    static void sendNextUnrecorded(const GlobalData &session, const QString &ticket);
    // The ticket's document was found issued after a lost reply: its whole close is done.
    static void wholeCloseIssued(const GlobalData &session, const QString &ticket);
    // The whole closes of the till sent and never answered that kept what they asked,
    // oldest first.
    static QList<Pending> unansweredWholeCloses(const GlobalData &session);
    // The same for partial closes.
    static QList<Pending> unansweredPartialCloses(const GlobalData &session);

    // A sale the cashier was told is issued on a table: its next close of the same sale there
    // asks before a second document goes, after a restart too, until the cashier chooses
    // another document or the table closes another sale.
    struct Told
    {
        QString table;
        QString document;
        QString amount;
        QString time;
        // What was sold ("reference|quantity" per unit line, sorted): the sale itself.
        QStringList sale;
        // Told of a partial close: what its lines left on the ticket; the ticket holding that
        // and the told units again is the sale rung again.
        bool partial = false;
        QStringList rest;
    };
    static void keepTold(const GlobalData &session, const Told &told);
    static std::optional<Told> told(const GlobalData &session, const QString &table);
    static void forgetTold(const GlobalData &session, const QString &table);
    static inline const QString toldAction = QStringLiteral("POS.Close.Told");

    // The till's closes in the outbox: its endpoint and company, any cashier.
    static WriteOutbox outbox(const GlobalData &session);
    // "Ticket/<ticket>".
    static QString recordName(const QString &ticket);
    // SHA-256 of the envelope without request id, "|", and the caller's snapshot.
    static QString fingerprint(const QString &envelopeWithoutId, const QString &snapshot);
    // A record's text: {"fingerprint", "comId"[, "request"][, "response"]} in that order;
    // `request` is a JSON object text, empty for none. The outbox row keeps it without the
    // response, which goes in the row's stamp (a close has no change stamp of its own).
    static QString recordText(const QString &fingerprint, const QString &comId, const QString &request = QString(),
                              const std::optional<QString> &response = std::nullopt);
};
