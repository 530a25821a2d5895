#pragma once

#include "platform/app_export.h"
#include "pos/models/pos_entity_search_result.h"
#include "pos/models/pos_invoice_payment_part.h"
#include "pos/models/pos_whole_close_request.h"
#include "pos/sale/classic_sale_host.h"
#include "pos/sale/close/classic_close_values.h"
#include "pos/sale/payment/classic_payment_screen_args.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ClassicSaleCustomer;
class ClassicTerminal;
class ClassicTicket;
class InputBarrier;

// One close of the sale, from "Fechar" (through the payment page) or "Quick" to its end: the
// payments, the close request, the proof that the document exists and its preview, and the
// pending partial close found on the way. Made with std::make_shared: it keeps itself alive
// while it runs, and stops at the first wait after which the page is gone. A close that finds
// the ticket changed under it goes on as a new close.
class APP_EXPORT ClassicSaleClose : public std::enable_shared_from_this<ClassicSaleClose>
{
public:
    ClassicSaleClose(ClassicSaleHost host, const ClassicTerminal &terminal, ClassicTicket &ticket,
                     ClassicSaleCustomer &customer);
    ~ClassicSaleClose();

    QCoro::Task<void> run(QString typedPosition, bool quick);
    // Run as the table opens: a whole close of this table that a restart cut off before its
    // answer is offered to be sent again as it was, and its document shown.
    QCoro::Task<void> offerUnansweredClose();

private:
    ClassicPaymentScreenArgs paymentArgs();
    QCoro::Task<ClassicPaymentTicket> applyPaymentDiscount(double percent, double value);
    QCoro::Task<ClassicPaymentTicket> joinPaymentTables(QStringList tickets);
    QCoro::Task<void> closeBody();
    // The ticket just read differs from the one on the payment page: the close is marked to
    // repeat and the cashier is told the new total.
    bool ticketChangedSincePayment();
    QCoro::Task<void> prepareTicketPayments(QList<PosInvoicePaymentPart> parts, QString ticket);
    QCoro::Task<void> prepareTicketPayment(QString amount, QString method, QString ticket);
    // Pos.Vat for the close, failing with a time-out after ClassicCloseTimings::vatBound.
    QCoro::Task<std::optional<QString>> boundedPosVat(QString entityCode, QString taxId, QString ticket);
    QCoro::Task<void> afterClose(ClassicAcceptedClose accepted);
    // A whole close whose reply was lost: when the ticket left the table and the history
    // lists its document, offers to open it; otherwise fails with `failureText`.
    QCoro::Task<void> offerIssuedDocument(ClassicAcceptedClose accepted, QString failureText);
    // A pending partial close of the ticket that no longer matches the close asked now:
    // offered to be sent again as it was. True once it was and its document is done.
    QCoro::Task<bool> offerPendingClose(ClassicPendingClose pending);
    QCoro::Task<void> resendPendingClose(ClassicPendingClose pending);
    static ClassicAcceptedClose acceptedFromKept(const PosWholeCloseRequest &request);
    // A whole close of this table kept since its reply was lost is sent again under its id
    // before anything else: true when none is kept and the close of `closing` (empty as the
    // table opens) selling `sale` may go on.
    QCoro::Task<bool> decideKeptClose(QString closing, QStringList sale = {});
    enum class KeptCloseTelling
    {
        asKept,   // found kept as the table opens or closes: "already done"
        justLost, // its reply was lost a moment ago: "was issued"
    };
    // Sends the kept close `comId` again exactly as first sent and acts on the answer to that
    // id: issued → the cashier is told its document and offered the print, and only once the
    // cashier answered is it settled and remembered for the table; refused → settled and said;
    // no answer → kept and said that it may be issued.
    QCoro::Task<void> answerKeptClose(QString comId, PosWholeCloseRequest request, KeptCloseTelling telling);
    // The sale the cashier was told was issued on `table`, rung again: asked before a second
    // document goes, at every close while it is the same sale. True when the close goes on.
    QCoro::Task<bool> confirmSecondDocument(QString table, QStringList sale);
    // What a sale sells, to tell the same sale rung again: "reference|quantity", sorted.
    static QStringList soldUnits(const QList<LinhaPos> &lines);
    static QStringList soldUnits(const QList<PosPartialCloseLine> &chosen);
    // The record of the close of `ticket` cannot be kept here: the cashier is told what that
    // means and chooses; true when the close goes without it.
    QCoro::Task<bool> agreeToUnrecordedClose(QString ticket);
    // The same, asked once per close: true when the close goes again without its record, false
    // when the screen is gone; the record's refusal is thrown when declined or asked before.
    QCoro::Task<bool> goOnUnrecorded(QString ticket, bool askedBefore);
    // Once, when a damaged outbox file was moved aside.
    void showDamagedOutbox();
    // The ticket's partial close left pending with its request, if any.
    QCoro::Task<std::optional<ClassicPendingClose>> pendingPartialClose(QString ticket);
    // Holds every tap and key away from the ticket while it is being closed; lowered by
    // endCloseBarrier() before a page or dialog of the close itself needs the cashier.
    void beginCloseBarrier();
    void endCloseBarrier();
    // After a partial close whose reply was lost: the screen shows the ticket as it is now.
    QCoro::Task<void> rereadAfterLostClose();

    ClassicSaleHost m_host;
    const ClassicTerminal &m_terminal;
    ClassicTicket &m_ticket;
    ClassicSaleCustomer &m_customer;
    // Null once the page is gone: the ticket, the customer and the terminal went with it.
    const QPointer<ClassicTicket> m_alive;
    ClassicCloseRun m_run;
    QPointer<InputBarrier> m_barrier;
};
