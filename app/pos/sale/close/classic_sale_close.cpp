// The close of the sale: payment page, payments and the close request.

#include "pos/sale/close/classic_sale_close.h"

#include "core/errors/keyed_error.h"
#include "core/texts/pos_text.h"
#include "core/texts/tax_id_name.h"
#include "platform/async/deadline.h"
#include "platform/async/shared_outcome.h"
#include "platform/errors/format_error.h"
#include "platform/errors/general_error.h"
#include "platform/errors/state_error.h"
#include "platform/ui/input_barrier.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "pos/controls/classic/classic_brand.h"
#include "pos/models/pos_numbers.h"
#include "pos/models/pos_payment_method_names.h"
#include "pos/protocol/customer_document_policy.h"
#include "pos/protocol/close/pos_close_pending_exception.h"
#include "pos/protocol/close/pos_close_record_unavailable_exception.h"
#include "pos/protocol/close/pos_close_uncertain_exception.h"
#include "pos/protocol/pos_refused_exception.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/pos_session_expired_exception.h"
#include "pos/protocol/shared_functions.h"
#include "pos/protocol/close/pos_table_preview_contract.h"
#include "pos/protocol/readers/pos_refusal_reason.h"
#include "pos/sale/classic_sale_customer.h"
#include "pos/sale/classic_terminal.h"
#include "pos/sale/classic_ticket.h"
#include "pos/sale/close/classic_close_read_back.h"
#include "pos/sale/close/classic_close_reply_judge.h"
#include "pos/sale/close/classic_pending_close_judge.h"

#include <QDebug>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

using VatOutcome = Async::SharedOutcome<std::optional<QString>>;

// Settles the outcome with the answer or with the exception, so a failure reaches whoever waits on
// it and not the task runner. The shared pointer is taken by value because this coroutine can
// outlive boundedPosVat.
QCoro::Task<void> feedVat(std::shared_ptr<VatOutcome> outcome, QCoro::Task<std::optional<QString>> request)
{
    try {
        outcome->succeed(co_await std::move(request));
    } catch (...) {
        outcome->fail(std::current_exception());
    }
}

QString commaMoney(qint64 cents)
{
    return PosNumbers::shownCents(cents);
}

// Lowers the close's input barrier however the close ends.
struct CloseBarrierGuard
{
    // Turns null when the ticket is destroyed. end reaches the ticket through the close, so it
    // must not run after that.
    QPointer<ClassicTicket> alive;
    std::function<void()> end;
    // Works once: end is dropped after the call, so the destructor does nothing after an early
    // release.
    void release()
    {
        if (alive && end) {
            end();
        }
        end = nullptr;
    }
    ~CloseBarrierGuard() { release(); }
};

} // namespace

// m_alive turns null when the ticket is destroyed. The coroutines below test it after a wait,
// before they go on with the ticket or the page.
ClassicSaleClose::ClassicSaleClose(ClassicSaleHost host, const ClassicTerminal &terminal, ClassicTicket &ticket,
                                   ClassicSaleCustomer &customer)
    : m_host(std::move(host))
    , m_terminal(terminal)
    , m_ticket(ticket)
    , m_customer(customer)
    , m_alive(&ticket)
{
}

ClassicSaleClose::~ClassicSaleClose() = default;

// Can be called again while the barrier is up: the existing InputBarrier stays. A page without a
// window gets just the ticket's closing flag.
void ClassicSaleClose::beginCloseBarrier()
{
    m_ticket.setClosing(true);
    if (!m_barrier && m_host.page->window()) {
        m_barrier = new InputBarrier(m_host.page->window());
    }
}

// Works without a barrier too, as when the payment page is left before one was raised, because
// deleting null does nothing.
void ClassicSaleClose::endCloseBarrier()
{
    m_ticket.setClosing(false);
    delete m_barrier.data();
    m_barrier = nullptr;
}

// Refreshes the ticket after a step whose answer was lost, before the caller throws that step's
// own error. An expired session is the one failure that takes the place of the caller's error.
QCoro::Task<void> ClassicSaleClose::rereadAfterLostClose()
{
    try {
        co_await m_ticket.read();
    } catch (const PosSessionExpiredException &) {
        throw;
    } catch (...) {
        // Nothing learnt: the close's own failure is what the cashier needs to read.
    }
}

// Takes a close from the button to its end: drain the server queue, read the ticket, fix its
// snapshot, wait for the payment page (skipped for quick), then run closeBody behind the input
// barrier. closeBody reports back through m_run: a pendingClose is offered to the cashier first,
// and ticketChanged starts a new close on the ticket as it now stands.
QCoro::Task<void> ClassicSaleClose::run(QString typedPosition, bool quick)
{
    // Whoever asked for the close may let go of it: it lasts until its end.
    const std::shared_ptr<ClassicSaleClose> keep = shared_from_this();
    const bool drained = co_await m_host.drainServerQueueForClose();
    if (!m_alive || !drained) {
        co_return;
    }
    // An entry-only terminal closes nothing: the normal request finishes the entry, and quick does
    // nothing.
    if (m_terminal.entryOnly()) {
        if (!quick) {
            co_await m_host.finishEntry();
        }
        co_return;
    }
    std::function<QCoro::Task<void>()> reread = [this] { return m_ticket.reread(); };
    const bool read = co_await m_host.runToEnd(std::move(reread));
    if (!m_alive || !read || !m_host.page->isVisible()) {
        co_return;
    }
    const PosText texts = m_host.text();
    // A total is required besides the number and the lines, because paymentArgs would show a
    // missing one as 0.
    if (m_ticket.talao().isEmpty() || m_ticket.ticketLines().isEmpty() || !m_ticket.totalCents()) {
        co_await m_host.notice(texts.ui(QStringLiteral("document")), texts.ui(QStringLiteral("selectTicketWithItems")));
        co_return;
    }
    m_run.typedPosition = typedPosition;
    m_run.quick = quick;
    // Taken right after the reread, so it describes the ticket the payment page is opened with.
    // closeBody compares later reads with it.
    m_run.snapshot = m_ticket.paymentTicketSnapshot();
    m_run.failureText = texts.ui(QStringLiteral("closeConfirmFailed"));
    // A tap landing on the sale screen once the payment page has answered would change the
    // ticket being charged: from the page on, taps are dropped (never queued for later).
    m_ticket.setClosing(true);
    // Set up before the next wait, so that a return or an exception clears the closing flag. keep
    // was declared earlier and is destroyed later, so the captured this is still valid then.
    CloseBarrierGuard barrier{m_alive, [this] { endCloseBarrier(); }};
    if (!quick) {
        if (!m_host.pages.paymentPage) {
            co_await m_host.pendingPage();
            co_return;
        }
        // The copy in this frame keeps the function alive while its page is awaited.
        const auto page = m_host.pages.paymentPage;
        ClassicPaymentScreenArgs args = paymentArgs();
        std::optional<ClassicPaymentRequest> request = co_await page(m_host.page, std::move(args));
        // An empty answer from the page ends the close before a close request is sent.
        if (!m_alive || !request) {
            co_return;
        }
        m_run.request = std::move(request);
    }
    if (!m_host.page->isVisible()) {
        co_return;
    }
    beginCloseBarrier();
    std::function<QCoro::Task<void>()> body = [this] { return closeBody(); };
    co_await m_host.runToEnd(std::move(body));
    if (!m_alive) {
        co_return;
    }
    // Lowered before the offer below, which needs the cashier's input, and before a follow-up
    // close raises its own barrier.
    barrier.release();
    if (!m_host.page->isVisible()) {
        co_return;
    }
    // The cashier's own partial choice, held back by a resend: offered again where still open.
    QList<PosPartialCloseLine> keptPartial;
    if (m_run.pendingClose) {
        // A false answer ends this close too, so that the rest of the ticket is not closed while
        // the earlier partial close is unresolved.
        const bool resolved = co_await offerPendingClose(*m_run.pendingClose);
        if (!m_alive || !resolved || !m_host.page->isVisible()) {
            co_return;
        }
        m_run.ticketChanged = true; // the close asked now goes on with the ticket as it is
        // Filtered against the ticket as it now stands, since the resent close may have taken some
        // of the chosen lines.
        if (m_run.request && !m_run.request->partialLines.isEmpty()) {
            keptPartial = ClassicPendingCloseJudge::stillOpen(m_run.request->partialLines, m_ticket.lines());
        }
    }
    if (m_run.ticketChanged && !m_ticket.talao().isEmpty() && !m_ticket.ticketLines().isEmpty()) {
        // A new object starts with a fresh m_run, so no old request or snapshot carries over. It
        // must be held by a shared pointer, as run calls shared_from_this. quick is false so that
        // the cashier sees the changed ticket on the payment page.
        const auto next = std::make_shared<ClassicSaleClose>(m_host, m_terminal, m_ticket, m_customer);
        next->m_run.keptPartial = std::move(keptPartial);
        co_await next->run(typedPosition, false);
    }
}

// Gathers what the payment page shows and the callbacks it may use. The page can call them late,
// so each first tests that what it works on still exists, and throws if not.
ClassicPaymentScreenArgs ClassicSaleClose::paymentArgs()
{
    // Weak: whoever keeps the page's arguments does not keep the close, which ends with its run.
    const std::weak_ptr<ClassicSaleClose> weak = weak_from_this();
    const QPointer<ClassicTicket> alive = m_alive;
    ClassicPaymentScreenArgs args;
    args.onApplyDiscount = [weak, alive](double percent, double value) -> QCoro::Task<ClassicPaymentTicket> {
        const std::shared_ptr<ClassicSaleClose> close = weak.lock();
        if (!alive || !close) {
            throw KeyedError<FormatError>(QStringLiteral("ticketChangedDuringDiscount"));
        }
        // The method runs up to its first wait within this call and takes its own shared hold
        // there, so the local one may end with the lambda.
        return close->applyPaymentDiscount(percent, value);
    };
    // A bare pointer guarded by the ticket's life: the customer object must live at least as long
    // as the ticket.
    ClassicSaleCustomer *customer = &m_customer;
    args.onFindEntityByVat = [customer, alive](QString vat) -> QCoro::Task<std::optional<PosEntitySearchResult>> {
        if (!alive) {
            throw KeyedError<FormatError>(QStringLiteral("saleScreenClosed"));
        }
        return customer->findEntityByVat(std::move(vat));
    };
    if (!m_terminal.mesaZero() && !m_terminal.orderCard()) {
        args.onJoinTables = [weak, alive](QStringList tickets) -> QCoro::Task<ClassicPaymentTicket> {
            const std::shared_ptr<ClassicSaleClose> close = weak.lock();
            if (!alive || !close) {
                throw FormatError(QStringLiteral("POS.JoinTables: ticket changed"));
            }
            return close->joinPaymentTables(std::move(tickets));
        };
    }
    const std::optional<PosEntitySearchResult> &customerRecord = m_customer.customer().customer;
    args.ticket = m_ticket.talao();
    args.session = m_host.data;
    args.totalCents = m_ticket.totalCents().value_or(0);
    args.lines = m_ticket.lines();
    args.position = m_run.typedPosition;
    args.positionKind = m_terminal.orderCard() ? QStringLiteral("Comanda") : QStringLiteral("Posição");
    args.seller = m_host.data.vendedor;
    args.warehouse = QString();
    args.documentType = m_terminal.documentType();
    const ClassicTicketCustomer &held = m_customer.customer();
    // A tax id whose Pos.Vat went unanswered is offered again while the ticket shows none, so it
    // need not be typed twice.
    args.taxId = held.vat.isEmpty() ? held.unansweredVat : held.vat;
    args.customerName = customerRecord ? customerRecord->name : QString();
    args.customerEmail = customerRecord ? customerRecord->email : QString();
    args.entityCode = customerRecord ? customerRecord->code : QString();
    args.customerAttached = customerRecord.has_value();
    args.brand = classicBrandForServer(m_host.data.apiUrl);
    args.hidePosition = m_terminal.mesaZero();
    args.operatorUser = m_host.data.utilizador;
    args.companyCountry = m_terminal.companyCountry();
    // Checked again, because run has reread the ticket since the choice was kept. On a first close
    // the list is empty and stays so.
    args.partialLines = ClassicPendingCloseJudge::stillOpen(m_run.keptPartial, m_ticket.lines());
    return args;
}

// Sends the discount, rereads the ticket and hands the page the new total and lines. It throws
// unless the same ticket is still there with a total, though by then the back end may have applied
// the discount.
QCoro::Task<ClassicPaymentTicket> ClassicSaleClose::applyPaymentDiscount(double percent, double value)
{
    // The payment page may let go of the close while the discount is under way.
    const std::shared_ptr<ClassicSaleClose> keep = shared_from_this();
    const QString remembered = m_ticket.talao();
    const GlobalData data = m_host.data;
    co_await PosService::editTicket(QStringLiteral("POS.Discount"), PosService::newComId(data), data,
                                    m_ticket.activeMesa(), remembered, QString(), QString(), QString(), percent, value);
    if (m_alive) {
        co_await m_ticket.reread();
    }
    if (!m_alive || m_ticket.talao() != remembered || !m_ticket.totalCents()) {
        throw FormatError(m_host.text().ui(QStringLiteral("ticketChangedDuringDiscount")));
    }
    // With the old snapshot, a total gone from 10.00 to 9.00 by this discount would look like a
    // change from elsewhere and restart the close.
    m_run.snapshot = m_ticket.paymentTicketSnapshot();
    co_return ClassicPaymentTicket{*m_ticket.totalCents(), m_ticket.lines()};
}

// Works like applyPaymentDiscount: the ticket being paid must keep its number through the join,
// and the snapshot moves on to the joined ticket.
QCoro::Task<ClassicPaymentTicket> ClassicSaleClose::joinPaymentTables(QStringList tickets)
{
    const std::shared_ptr<ClassicSaleClose> keep = shared_from_this();
    const QString remembered = m_ticket.talao();
    const GlobalData data = m_host.data;
    co_await PosService::joinTables(PosService::newComId(data), data, remembered, std::move(tickets));
    if (m_alive) {
        co_await m_ticket.reread();
    }
    if (!m_alive || m_ticket.talao() != remembered || !m_ticket.totalCents()) {
        throw FormatError(QStringLiteral("POS.JoinTables: ticket changed"));
    }
    m_run.snapshot = m_ticket.paymentTicketSnapshot();
    co_return ClassicPaymentTicket{*m_ticket.totalCents(), m_ticket.lines()};
}

// Lets a timer and the request race for one shared outcome. After vatBound, 15 seconds by default,
// the wait ends with DeadlineExceeded, which closeBody handles like a lost reply.
QCoro::Task<std::optional<QString>> ClassicSaleClose::boundedPosVat(QString entityCode, QString taxId, QString ticket)
{
    auto outcome = std::make_shared<VatOutcome>();
    // The request itself cannot be taken back; past the bound its answer is ignored.
    QTimer::singleShot(ClassicCloseTimings::current().vatBound, [outcome] {
        outcome->fail(std::make_exception_ptr(Async::DeadlineExceeded()));
    });
    // Started as a task of its own instead of awaited here, so the bound can end the wait while
    // the request is still under way.
    TaskRunner::run(m_host.page, feedVat(outcome, PosService::posVat(m_host.data, entityCode, m_ticket.activeMesa(),
                                                                     m_ticket.positionCode(), ticket, taxId)));
    co_return co_await outcome->wait();
}

// Compares the ticket as last read with the snapshot, so callers reread it first. A difference
// sets ticketChanged, which makes run start over, and a visible page shows the new total.
bool ClassicSaleClose::ticketChangedSincePayment()
{
    if (m_ticket.paymentTicketSnapshot() == m_run.snapshot) {
        return false;
    }
    m_run.ticketChanged = true;
    if (m_host.page->isVisible()) {
        SnackBar::show(m_host.page, m_host.text().ui(QStringLiteral("ticketChangedElsewhere"),
                                                     {{QStringLiteral("total"), commaMoney(m_ticket.totalCents().value_or(0))}}));
    }
    return true;
}
// Goes from what can still be called off to what cannot: checks, earlier closes of unknown
// outcome, the customer's data, the payments and last the close request. Early returns leave the
// next move to run through m_run; failures leave as exceptions. Errors caught at a request are
// acted on after the catch block where that needs a wait, because C++ does not allow co_await
// inside a handler.
QCoro::Task<void> ClassicSaleClose::closeBody()
{
    co_await m_ticket.reread();
    if (!m_alive) {
        co_return;
    }
    if (ticketChangedSincePayment()) {
        co_return;
    }
    const ClassicTicketCustomer &customer = m_customer.customer();
    ClassicCloseDefaults defaults{m_terminal.documentType(), customer.vat, customer.customer, m_ticket.totalCents()};
    const ClassicCloseValues values = ClassicCloseValues::derive(m_run.request, defaults);
    const bool preview = values.tablePreview();
    // The type sent for a preview comes from the terminal's document type, not from the VM in
    // values.
    const QString previewType =
        preview ? PosTablePreviewContract::sourceDocumentType(m_terminal.documentType()) : QString();
    // These checks stand before the first request that changes the ticket, so a combination they
    // reject leaves it as it was.
    if (!CustomerDocumentPolicy::canIssue(values.documentType, values.taxId)) {
        throw FormatError(m_host.text().ui(QStringLiteral("closeNeedsValidTaxId")));
    }
    if (CustomerDocumentPolicy::requiresCustomer(values.documentType)
        && !CustomerDocumentPolicy::hasCustomer(values.entityCode)) {
        throw FormatError(m_host.text().ui(PosService::isCreditNote(values.documentType)
                                        ? QStringLiteral("creditNoteNeedsCustomer")
                                        : QStringLiteral("invoiceReceiptNeedsCustomer")));
    }
    // Copied once: the requests below name this ticket even if a later read brings up another.
    const QString closed = m_ticket.talao();
    if (preview && values.partial()) {
        throw FormatError(m_host.text().ui(QStringLiteral("tablePreviewNeedsWholeTicket")));
    }
    // A partial close of this ticket whose reply was lost may have issued a document the
    // customer paid for: it is offered before the rest of the ticket is closed.
    if (!values.partial()) {
        // Asked for whole closes here; a partial close learns of an earlier one from
        // PosClosePendingException further down.
        m_run.pendingClose = co_await pendingPartialClose(closed);
        if (!m_alive || m_run.pendingClose) {
            co_return;
        }
    }
    // A kept whole close of this table may have issued this very sale: decided first.
    if (!preview) {
        QStringList sale = values.partial() ? soldUnits(values.partialLines) : soldUnits(m_ticket.lines());
        const bool goOn = co_await decideKeptClose(closed, std::move(sale));
        if (!m_alive || !goOn) {
            co_return;
        }
        // Raised again in case the decision took it down; with the barrier still up nothing
        // changes.
        beginCloseBarrier();
    }
    ClassicAcceptedClose accepted;
    // Lines and totals are copied before the requests go out, because the ticket may no longer
    // show them after the close. documentTicket is a first value that an acknowledged partial
    // close replaces.
    accepted.values = values;
    accepted.closedTicket = closed;
    accepted.documentTicket = closed;
    accepted.invoiceLines = values.invoiceLines(m_ticket.lines());
    accepted.netCents = m_ticket.netCents();
    accepted.taxCents = m_ticket.taxCents();
    accepted.totalCents = m_ticket.totalCents();

    const bool customerCode = customer.customer && !customer.customer->code.trimmed().isEmpty();
    // Without a tax id or a customer code there is nothing for Pos.Vat to store, and a preview
    // skips the step.
    if (!preview && (!values.taxId.isEmpty() || customerCode)) {
        std::optional<QString> reply;
        std::exception_ptr unanswered;
        try {
            reply = co_await boundedPosVat(values.entityCode, values.taxId, closed);
        } catch (const PosSessionExpiredException &) {
            throw;
        } catch (...) {
            unanswered = std::current_exception();
        }
        if (!m_alive) {
            co_return;
        }
        if (unanswered || !reply || reply->trimmed().isEmpty()) {
            // The back end may have stored it all the same: the ticket is read again, and what
            // was typed is offered again where it shows none. Nothing was closed yet.
            m_customer.keepUnanswered(values.taxId);
            co_await rereadAfterLostClose();
            if (!m_alive) {
                co_return;
            }
            if (unanswered) {
                std::rethrow_exception(unanswered);
            }
            throw StateError(m_host.text().ui(QStringLiteral("closeCustomerNoReply")));
        }
        // The strict test fits here: without a clear OK the customer is not taken as stored, and
        // neither payments nor the close are sent.
        if (!ClassicCloseReplyJudge::soapOk(*reply)) {
            const QString reason = PosRefusalReason::fromReply(*reply);
            if (!reason.isEmpty()) {
                throw PosRefusedException(reason);
            }
            throw GeneralError(
                TaxIdName::sentence(m_host.text(), m_terminal.companyCountry(), QStringLiteral("closeCustomerRefused")));
        }
        // Read again so that the identity is checked against what the back end holds, not against
        // what was sent.
        co_await m_ticket.read();
        if (!m_alive) {
            co_return;
        }
        m_customer.requireSelectedTicketIdentity(values.entityCode, values.taxId);
    }

    QString paymentType = values.paymentMethod;
    QString amountSent = values.amount;
    const QString upperType = values.documentType.trimmed().toUpper();
    // Whole closes other than VM and TL first record their payments on the ticket. With parts N
    // 5.00 and M 7.50, both are recorded, paymentType becomes N and the close goes out with amount
    // 0.
    if (!values.partial() && upperType != u"VM" && upperType != u"TL") {
        if (!values.paymentParts.isEmpty()) {
            co_await prepareTicketPayments(values.paymentParts, closed);
            paymentType = values.paymentParts.first().paymentType;
        } else {
            co_await prepareTicketPayment(values.amount, values.paymentMethod, closed);
        }
        if (!m_alive) {
            co_return;
        }
        amountSent = QStringLiteral("0");
    }
    accepted.paymentType = paymentType;

    // Nothing is issued for a ticket that is no longer the one the cashier was shown and paid.
    co_await m_ticket.reread();
    if (!m_alive) {
        co_return;
    }
    // The customer and payment steps gave others time to change the ticket. Payments recorded
    // above stay on it until a later prepareTicketPayments clears them.
    if (ticketChangedSincePayment()) {
        co_return;
    }

    const GlobalData data = m_host.data;
    std::optional<QString> reply;
    bool acknowledged = false; // the reply acknowledges this very request: the close is issued
    if (values.partial()) {
        std::optional<PosClosePendingException> pending;
        std::exception_ptr lost;
        // Goes round again just when the attempt could not be recorded and goOnUnrecorded agrees;
        // asked tells it on later passes that the question was already put. An answer, a pending
        // close or a lost reply ends the loop.
        for (bool asked = false;; asked = true) {
            bool unrecorded = false;
            try {
                // The snapshot goes into the attempt's fingerprint, so a changed ticket gives a
                // different one.
                const std::optional<PosPartialCloseAck> ack = co_await PosService::partialClosePOS(
                    amountSent, QStringLiteral("classic-partial|") + m_run.snapshot, values.taxId, data,
                    values.documentType, values.email, values.partialLines, m_ticket.activeMesa(), values.name,
                    values.sourceNumber, values.sourceDocumentType, values.paymentMethod, values.paymentParts,
                    values.reason, values.sourceSeries, values.series, closed);
                // Without an acknowledgement reply stays empty, and the close ends below with
                // failureText.
                if (ack) {
                    reply = ack->reply;
                    accepted.documentTicket = ack->issuedTicket;
                    acknowledged = true;
                }
            } catch (const PosClosePendingException &e) {
                pending = e;
            } catch (const PosCloseUncertainException &) {
                lost = std::current_exception();
            } catch (const PosCloseRecordUnavailableException &) {
                unrecorded = true;
            }
            if (!unrecorded) {
                break;
            }
            if (!co_await goOnUnrecorded(closed, asked)) {
                co_return;
            }
        }
        if (lost) {
            // The lines may be gone with a document whose reply never came: the sale screen
            // shows the ticket as the back end holds it now, not as it was asked.
            co_await rereadAfterLostClose();
            if (!m_alive) {
                co_return;
            }
            std::rethrow_exception(lost);
        }
        if (pending) {
            // An earlier close can be offered just if its stored request is readable; otherwise
            // the outcome is reported as uncertain. The offer itself is left to run, after the
            // barrier is down.
            const std::optional<PosPartialCloseRequest> request = PosPartialCloseRequest::fromJson(pending->request());
            if (!request) {
                throw PosCloseUncertainException();
            }
            m_run.pendingClose = ClassicPendingClose{pending->comId(), *request};
            co_return;
        }
    } else if (preview) {
        // A preview goes out with a fixed amount, payment type and series instead of those in
        // values, and without a kept record.
        reply = co_await PosService::closePOS(QStringLiteral("0"), values.taxId, data, previewType, values.email,
                                              values.name, values.sourceNumber, values.sourceDocumentType,
                                              QStringLiteral("CC"), values.reason, values.sourceSeries,
                                              QStringLiteral("A"), closed);
    } else {
        // Kept with the close until it is answered: cut off by a restart, it is offered again
        // when the table next opens, and its document built from this.
        PosWholeCloseRequest kept;
        kept.table = m_ticket.activeMesa();
        kept.documentType = values.documentType;
        kept.taxId = values.taxId;
        // The real amount, not amountSent, which is 0 once the payments are on the ticket.
        kept.amount = values.amount;
        kept.paymentType = paymentType;
        kept.paymentParts = values.paymentParts;
        // A missing figure stays missing in the record instead of turning into 0.
        kept.net = classicKeptEuros(accepted.netCents);
        kept.tax = classicKeptEuros(accepted.taxCents);
        kept.total = classicKeptEuros(accepted.totalCents);
        kept.lines = m_ticket.lines();
        for (bool asked = false;; asked = true) {
            bool unrecorded = false;
            try {
                // kept is passed without a move, so that another pass still has it to send.
                reply = co_await PosService::closePOS(amountSent, values.taxId, data, values.documentType,
                                                      values.email, values.name, values.sourceNumber,
                                                      values.sourceDocumentType, paymentType, values.reason,
                                                      values.sourceSeries, values.series, closed, kept);
            } catch (const PosCloseRecordUnavailableException &) {
                unrecorded = true;
            }
            if (!unrecorded) {
                break;
            }
            if (!co_await goOnUnrecorded(closed, asked)) {
                co_return;
            }
        }
    }
    if (!m_alive) {
        co_return;
    }
    // A page that is not the service's answer is no answer, whatever its status.
    if (!reply || reply->trimmed().isEmpty() || !SharedFunctions::isSoapEnvelope(*reply)) {
        // A whole close without a usable answer may have been issued all the same, so it goes on
        // to offerIssuedDocument with the values captured above. Partial closes and previews end
        // with the failure text.
        if (!values.partial() && !preview) {
            co_await offerIssuedDocument(accepted, m_run.failureText);
            co_return;
        }
        throw GeneralError(m_run.failureText);
    }
    // Refusal words count only in a reply that acknowledges nothing: an acknowledged close
    // may carry empty error elements and is issued all the same.
    if (!acknowledged && ClassicCloseReplyJudge::temErroFecho(*reply)) {
        qWarning().noquote() << QStringLiteral("Classic POS.Close erro: ") + *reply;
        const PosText texts = m_host.text();
        const QString known = ClassicCloseReplyJudge::mensagemErroFecho(*reply, texts);
        // The two general sentences give way to the back end's reason, if it states one. A reply
        // with just erro_linhas maps to closeConfirmFailed and so shows that reason, while a
        // numbering error keeps its own sentence.
        const bool generic = known == texts.ui(QStringLiteral("serverCloseError"))
            || known == texts.ui(QStringLiteral("closeConfirmFailed"));
        const QString reason = PosRefusalReason::fromReply(*reply);
        if (generic && !reason.isEmpty()) {
            throw PosRefusedException(reason); // the back end's own words say what to fix
        }
        throw GeneralError(known);
    }
    co_await afterClose(std::move(accepted));
}

// Replaces the payments on the ticket: the old ones are cleared, then the parts are added in
// order. A failure throws and leaves the parts added so far; thanks to the clearing, a later
// attempt does not add to them. An empty list returns first and clears nothing.
QCoro::Task<void> ClassicSaleClose::prepareTicketPayments(QList<PosInvoicePaymentPart> parts, QString ticket)
{
    if (parts.isEmpty()) {
        co_return;
    }
    const GlobalData data = m_host.data;
    const PosText texts = m_host.text();
    // A refused step says the back end's reason, never its raw reply; an unanswered one may
    // be read as no connection.
    const auto require = [](const std::optional<QString> &reply, const QString &failed) {
        // The failure texts are built with an empty response, so trimming removes a space left at
        // their end. No answer gives StateError, a refusal GeneralError.
        if (!reply || reply->trimmed().isEmpty()) {
            throw StateError(failed.trimmed());
        }
        if (!ClassicCloseReplyJudge::soapOk(*reply)) {
            const QString reason = PosRefusalReason::fromReply(*reply);
            throw GeneralError(reason.isEmpty() ? failed.trimmed() : failed.trimmed() + u' ' + reason);
        }
    };
    const std::optional<QString> cleared = co_await PosService::clearTalaoPaymentsPOS(data, ticket);
    require(cleared, texts.ui(QStringLiteral("clearTicketPaymentsFailed"), {{QStringLiteral("response"), QString()}}));
    for (const PosInvoicePaymentPart &part : parts) {
        const std::optional<QString> added = co_await PosService::addTalaoPaymentPOS(data, part, ticket);
        require(added, texts.ui(QStringLiteral("addTicketPaymentFailed"),
                                {{QStringLiteral("payment"), ClassicCloseReplyJudge::paymentLabel(part.paymentType, texts)},
                                 {QStringLiteral("response"), QString()}}));
    }
}

// Wraps a single payment as a list of one, so it passes through the same clearing and checks as
// split payments.
QCoro::Task<void> ClassicSaleClose::prepareTicketPayment(QString amount, QString method, QString ticket)
{
    PosInvoicePaymentPart part;
    part.paymentType = method;
    part.method = PosPaymentMethodNames::ofDocument(method);
    part.amount = amount;
    QList<PosInvoicePaymentPart> parts{part};
    co_await prepareTicketPayments(std::move(parts), std::move(ticket));
}
