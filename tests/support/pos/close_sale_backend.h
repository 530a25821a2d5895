#pragma once

// The sample back end's point-of-sale handlers with the knobs the close of a sale needs:
// the document type of the shop, the counter's ticket, and handlers wrapped to lose, delay,
// refuse or ignore what the back end would do. Every reply not altered is the sample's own.

#include "fake_backend.h"

#include "pos/models/global_data.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CloseSaleBackend
{
public:
    struct Line
    {
        QString reference;
        QString description;
        int quantity = 1;
        int unitCents = 0;
    };

    FakeBackend backend;
    SampleBackend *sample;
    QString company;
    QString session;

    // POS.Get 2.0 reads before this one carry no fiscal identity; 0: none ever does.
    int fiscalIdentityFromRead = 1;
    int fiscalReads = 0;
    // POS.Close answers OK without closing anything.
    bool closeLeavesTicketOpen = false;
    // POS.Close answers this body in an envelope, or an empty reply (the close is not applied).
    std::optional<QByteArray> closeReply;
    // Pos.IVA answers nothing.
    bool blankIva = false;
    // Pos.Vat answers OK without putting anything on the ticket.
    bool vatIgnored = false;
    int vatDelayMs = 0;
    // The next POS.PartialClose takes effect but its answer is lost.
    bool losePartialCloseReply = false;
    // The next POS.PartialClose is lost on its way: no answer, nothing applied.
    bool losePartialCloseRequest = false;
    // The next POS.PartialClose gets this reply instead (a fault, an HTTP error, a refusal):
    // nothing applied.
    std::optional<FakeBackend::Reply> nextPartialCloseReply;
    // Elements put at the end of the row of every POS.PartialClose answer of the sample.
    QByteArray partialCloseReplyExtra;
    // The next POS.Close takes effect but its answer is lost.
    bool loseCloseReply = false;
    // So many more POS.Close take effect, each answer lost (a resend lost again).
    int closeRepliesLostAfter = 0;
    // The next POS.Close takes effect and this page comes back in place of its answer.
    std::optional<FakeBackend::Reply> nextCloseAnsweredBy;

    explicit CloseSaleBackend(const QString &companyCode = QStringLiteral("x"));

    GlobalData data() const;
    // The actions received, in order.
    QStringList actions() const;
    QList<FakeBackend::Request> requests(const QString &action) const;
    // The shop's document type (the open tickets follow it).
    void useDocumentType(const QString &type);
    // Replaces the lines of the counter's (table 0) open ticket; 23% tax.
    void setCounterTicket(const QList<Line> &lines);
    // Documents issued for the company so far.
    int issuedDocuments() const;
    // The ticket's pending partial-close record in the outbox (with its acknowledged reply), if any.
    std::optional<QString> pendingCloseRecord(const QString &ticket) const;
    // The request id of the ticket's whole close kept unanswered in the outbox, if any.
    std::optional<QString> unansweredCloseId(const QString &ticket) const;
};
