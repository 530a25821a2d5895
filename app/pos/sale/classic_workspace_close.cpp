// The close of the sale: payment page, payments and the close request.

#include "pos/sale/classic_workspace.h"

#include "core/texts/pos_text.h"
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
#include "pos/protocol/customer_document_policy.h"
#include "pos/protocol/pos_close_pending_exception.h"
#include "pos/protocol/pos_close_uncertain_exception.h"
#include "pos/protocol/pos_refused_exception.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/pos_session_expired_exception.h"
#include "pos/protocol/pos_table_preview_contract.h"
#include "pos/protocol/readers/pos_refusal_reason.h"
#include "pos/sale/close/classic_close_read_back.h"
#include "pos/sale/close/classic_close_reply_judge.h"
#include "pos/sale/close/classic_close_values.h"
#include "pos/sale/close/classic_payment_snapshot.h"
#include "pos/sale/close/classic_pending_close_judge.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// Marks `finished` once `operation` returned without failing.
QCoro::Task<void> markingEnd(std::function<QCoro::Task<void>()> operation, std::shared_ptr<bool> finished)
{
    // The closure is a parameter, so it lives in this coroutine's frame and its captures stay
    // valid while the task it made is suspended. If that task throws, the next line is skipped,
    // the flag stays false and the exception goes on to the awaiting caller.
    co_await operation();
    *finished = true;
}

using VatOutcome = Async::SharedOutcome<std::optional<QString>>;

// Carries the request's result or its exception into the shared outcome. Nothing escapes from
// here, so a failed request reaches whoever waits on the outcome instead of the runner that
// started this task.
QCoro::Task<void> feedVat(std::shared_ptr<VatOutcome> outcome, QCoro::Task<std::optional<QString>> request)
{
    try {
        outcome->succeed(co_await std::move(request));
    } catch (...) {
        outcome->fail(std::current_exception());
    }
}

QString commaMoney(double value)
{
    return PosNumbers::shownMoney(value);
}

// Lowers the close's input barrier however the close ends.
struct CloseBarrierGuard
{
    // Becomes null when the page is destroyed, so a guard that outlives the page in a suspended
    // coroutine does not call into it.
    QPointer<ClassicWorkspace> workspace;
    std::function<void()> end;
    // May be called early and again by the destructor: the first call empties `end`, which turns
    // the second into a no-op.
    void release()
    {
        if (workspace && end) {
            end();
        }
        end = nullptr;
    }
    ~CloseBarrierGuard() { release(); }
};

} // namespace

// Raises both protections: the flag behind isClosing() and one input barrier over the whole
// window. A second call keeps the barrier already there, so a single endCloseBarrier() is enough
// to undo it.
void ClassicWorkspace::beginCloseBarrier()
{
    m_closing = true;
    if (!m_closeBarrier && window()) {
        m_closeBarrier = new InputBarrier(window());
    }
}

// Can be called repeatedly, since deleting a null pointer does nothing. This matters because
// afterClose() and offerIssuedDocument() lower the barrier themselves before they need the
// cashier, and closeSale()'s guard calls this again later.
void ClassicWorkspace::endCloseBarrier()
{
    m_closing = false;
    delete m_closeBarrier.data();
    m_closeBarrier = nullptr;
}

// The result travels through a shared flag that markingEnd() sets only after the operation
// returned. A failed operation therefore gives false, as does one that was dropped because the
// page was busy.
QCoro::Task<bool> ClassicWorkspace::runToEnd(std::function<QCoro::Task<void>()> operation)
{
    if (m_busy) {
        co_return false; // dropped, as run() drops it
    }
    auto finished = std::make_shared<bool>(false);
    // Set before the first suspension, so an operation offered while this one waits finds the page
    // busy.
    m_busy = true;
    m_message.reset();
    redraw();
    // Named, not a temporary: g++ 12 destroys temporaries of a coroutine call twice.
    std::function<QCoro::Task<void>()> marked = [operation, finished] { return markingEnd(operation, finished); };
    co_await runOperation(std::move(marked));
    co_return *finished;
}

// Brings the sale screen up to date after a partial close with an unknown outcome. An expired
// session still goes through, because it matters more than the close's failure; other read errors
// are swallowed so the caller can rethrow the original one.
QCoro::Task<void> ClassicWorkspace::rereadAfterLostClose()
{
    try {
        co_await ticket();
    } catch (const PosSessionExpiredException &) {
        throw;
    } catch (...) {
        // Nothing learnt: the close's own failure is what the cashier needs to read.
    }
}

// Condenses table, ticket, total and lines into one text, so that "is this still what the cashier
// paid" becomes a string comparison. The partial close also sends this text as part of its
// request.
QString ClassicWorkspace::paymentTicketSnapshot() const
{
    return ClassicPaymentSnapshot::text(activeMesa(), m_talao, m_total, m_lines);
}

// Runs one whole attempt: finish queued articles, read the ticket, show the payment page, then run
// closeBody() behind the barrier. closeBody() reports through the shared ClassicCloseRun whether
// the ticket changed or an earlier close is pending; in those cases this method may call itself
// for a new attempt.
QCoro::Task<void> ClassicWorkspace::closeSale(QString typedPosition, bool quick)
{
    // The page can be destroyed while this coroutine is suspended, so `self` is tested after an
    // await before members are touched again.
    QPointer<ClassicWorkspace> self(this);
    // Handed over by the close that sent a pending close again: for this close only.
    QList<PosPartialCloseLine> keptPartial = std::exchange(m_keptPartialSelection, {});
    // Articles still queued would be missing from the ticket that is about to be charged, so the
    // close stops here when the queue could not be drained.
    const bool drained = co_await drainServerQueueForClose();
    if (!self || !drained) {
        co_return;
    }
    // Where only entry is allowed there is no payment: the normal close just finishes the entry,
    // and the quick one does nothing.
    if (entryOnly()) {
        if (!quick) {
            co_await finishEntry();
        }
        co_return;
    }
    // The payment page must open on the ticket as the back end holds it. If this read fails or is
    // dropped because the page is busy, the close ends here rather than charging an old total.
    std::function<QCoro::Task<void>()> reread = [this] { return ticket(); };
    const bool read = co_await runToEnd(std::move(reread));
    if (!self || !read || !isVisible()) {
        co_return;
    }
    const PosText texts = text();
    if (m_talao.isEmpty() || m_ticketLines.isEmpty() || !m_total) {
        co_await notice(texts.ui(QStringLiteral("document")), texts.ui(QStringLiteral("selectTicketWithItems")));
        co_return;
    }
    auto run = std::make_shared<ClassicCloseRun>();
    run->typedPosition = typedPosition;
    run->quick = quick;
    run->keptPartial = std::move(keptPartial);
    // Taken right after the read and before the payment page opens. It is the reference for both
    // later comparisons in closeBody(), and a discount or a table join made on the payment page
    // replaces it.
    run->snapshot = paymentTicketSnapshot();
    run->failureText = texts.ui(QStringLiteral("closeConfirmFailed"));
    // A tap landing on the sale screen once the payment page has answered would change the
    // ticket being charged: from the page on, taps are dropped (never queued for later).
    m_closing = true;
    // Only the flag is up so far; the barrier over the window waits until the payment page has
    // answered. From here on, each early return lowers the flag through this guard.
    CloseBarrierGuard barrier{self, [this] { endCloseBarrier(); }};
    if (!quick) {
        if (!m_inputs.pages.paymentPage) {
            co_await pendingPage();
            co_return;
        }
        const auto page = m_inputs.pages.paymentPage;
        ClassicPaymentScreenArgs args = paymentArgs(run);
        std::optional<ClassicPaymentRequest> request = co_await page(this, std::move(args));
        // No request means that the payment page was left without confirming, so nothing is sent.
        if (!self || !request) {
            co_return;
        }
        run->request = std::move(request);
    }
    if (!isVisible()) {
        co_return;
    }
    beginCloseBarrier();
    std::function<QCoro::Task<void>()> body = [this, run] { return closeBody(run); };
    // The returned flag is not needed: a failed body leaves both `pendingClose` and
    // `ticketChanged` unset, so the steps below start no new attempt.
    co_await runToEnd(std::move(body));
    if (!self) {
        co_return;
    }
    // Lowered now rather than at the end of the scope, because the question about a pending close
    // needs input and a further closeSale() raises its own protection.
    barrier.release();
    if (!isVisible()) {
        co_return;
    }
    if (run->pendingClose) {
        const bool resolved = co_await offerPendingClose(*run->pendingClose);
        if (!self || !resolved || !isVisible()) {
            co_return;
        }
        run->ticketChanged = true; // the close asked now goes on with the ticket as it is
        // The list is filtered against the lines just read, so a line that the resent close
        // already took is not offered for payment twice.
        if (run->request && !run->request->partialLines.isEmpty()) {
            // The cashier's own choice, held back by the resend, is offered again where still open.
            m_keptPartialSelection = ClassicPendingCloseJudge::stillOpen(run->request->partialLines, m_lines);
        }
    }
    // Starts over with `quick` false even after a quick close, so the cashier sees the changed
    // ticket on the payment page before anything is charged. A ticket that is now empty ends the
    // matter.
    if (run->ticketChanged && !m_talao.isEmpty() && !m_ticketLines.isEmpty()) {
        co_await closeSale(typedPosition, false);
    } else {
        // Without a new attempt to take it over, a kept selection would leak into the next,
        // unrelated close.
        m_keptPartialSelection.clear();
    }
}

// Fills the payment page from the ticket as last read. The callbacks hold the page weakly and the
// run by shared ownership: called after the page has gone they throw, while the run they update
// stays valid.
ClassicPaymentScreenArgs ClassicWorkspace::paymentArgs(std::shared_ptr<ClassicCloseRun> run)
{
    QPointer<ClassicWorkspace> self(this);
    ClassicPaymentScreenArgs args;
    args.onApplyDiscount = [self, run](double percent, double value) -> QCoro::Task<ClassicPaymentTicket> {
        if (!self) {
            throw FormatError(QStringLiteral("O talão mudou durante o desconto."));
        }
        return self->applyPaymentDiscount(run, percent, value);
    };
    args.onFindEntityByVat = [self](QString vat) -> QCoro::Task<std::optional<PosEntitySearchResult>> {
        if (!self) {
            throw FormatError(QStringLiteral("Point of sale closed"));
        }
        return self->findEntityByVat(std::move(vat));
    };
    // The callback stays unset for table zero and for order cards, so the payment page gets no way
    // to join tables there.
    if (!mesaZero() && !orderCard()) {
        args.onJoinTables = [self, run](QStringList tickets) -> QCoro::Task<ClassicPaymentTicket> {
            if (!self) {
                throw FormatError(QStringLiteral("POS.JoinTables: ticket changed"));
            }
            return self->joinPaymentTables(run, std::move(tickets));
        };
    }
    const std::optional<PosEntitySearchResult> &customer = m_customer.customer;
    args.ticket = m_talao;
    args.session = m_inputs.data;
    args.total = m_total.value_or(0);
    args.lines = m_lines;
    args.position = run->typedPosition;
    args.positionKind = orderCard() ? QStringLiteral("Comanda") : QStringLiteral("Posição");
    args.seller = m_inputs.data.vendedor;
    args.warehouse = QString();
    args.documentType = m_documentType;
    args.taxId = m_customer.vat;
    args.customerName = customer ? customer->name : QString();
    args.customerEmail = customer ? customer->email : QString();
    args.entityCode = customer ? customer->code : QString();
    args.customerAttached = customer.has_value();
    args.brand = classicBrandForServer(m_inputs.data.apiUrl);
    args.hidePosition = mesaZero();
    args.operatorUser = m_inputs.data.utilizador;
    args.companyCountry = companyCountry();
    args.partialLines = ClassicPendingCloseJudge::stillOpen(run->keptPartial, m_lines);
    return args;
}

// Sends the discount, then reads the ticket again so that the new total comes from the back end
// and is not computed here. It throws if the page has gone, another ticket is now open or no total
// came back.
QCoro::Task<ClassicPaymentTicket> ClassicWorkspace::applyPaymentDiscount(std::shared_ptr<ClassicCloseRun> run,
                                                                         double percent, double value)
{
    QPointer<ClassicWorkspace> self(this);
    const QString remembered = m_talao;
    const GlobalData data = m_inputs.data;
    co_await PosService::editTicket(QStringLiteral("POS.Discount"), PosService::newComId(data), data, activeMesa(),
                                    remembered, QString(), QString(), QString(), percent, value);
    if (self) {
        co_await ticket();
    }
    if (!self || m_talao != remembered || !m_total) {
        throw FormatError(QStringLiteral("O talão mudou durante o desconto."));
    }
    // The cashier's own discount must not count as a foreign change. If it takes the total from
    // 50.00 to 45.00, the old snapshot would make ticketChangedSincePayment() reject the close.
    run->snapshot = paymentTicketSnapshot();
    co_return ClassicPaymentTicket{*m_total, m_lines};
}

// Works as applyPaymentDiscount() does: the joined tables must leave the same ticket selected, and
// the snapshot is renewed because its lines and total may have grown.
QCoro::Task<ClassicPaymentTicket> ClassicWorkspace::joinPaymentTables(std::shared_ptr<ClassicCloseRun> run,
                                                                      QStringList tickets)
{
    QPointer<ClassicWorkspace> self(this);
    const QString remembered = m_talao;
    const GlobalData data = m_inputs.data;
    co_await PosService::joinTables(PosService::newComId(data), data, remembered, std::move(tickets));
    if (self) {
        co_await ticket();
    }
    if (!self || m_talao != remembered || !m_total) {
        throw FormatError(QStringLiteral("POS.JoinTables: ticket changed"));
    }
    run->snapshot = paymentTicketSnapshot();
    co_return ClassicPaymentTicket{*m_total, m_lines};
}

// Races the request against a timer through one shared outcome. Past the bound the caller gets
// DeadlineExceeded, while the request still runs in the background; the outcome is shared so that
// its late answer has somewhere valid to land.
QCoro::Task<std::optional<QString>> ClassicWorkspace::boundedPosVat(QString entityCode, QString taxId, QString ticket)
{
    auto outcome = std::make_shared<VatOutcome>();
    // The request itself cannot be taken back; past the bound its answer is ignored.
    QTimer::singleShot(ClassicCloseTimings::current().vatBound, [outcome] {
        outcome->fail(std::make_exception_ptr(Async::DeadlineExceeded()));
    });
    TaskRunner::run(this, feedVat(outcome, PosService::posVat(m_inputs.data, entityCode, activeMesa(), positionCode(),
                                                              ticket, taxId)));
    co_return co_await outcome->wait();
}

// Compares the ticket last read with the one that was paid, so callers await ticket() first. On a
// difference it marks the run, which makes closeSale() ask for payment again, and tells the
// cashier the new total if the page is visible.
bool ClassicWorkspace::ticketChangedSincePayment(ClassicCloseRun &run)
{
    if (paymentTicketSnapshot() == run.snapshot) {
        return false;
    }
    run.ticketChanged = true;
    if (isVisible()) {
        SnackBar::show(this, QStringLiteral("O talão foi alterado noutro posto. As parcelas indicadas foram limpas. "
                                            "Novo total: ")
                                 + commaMoney(m_total.value_or(0)) + u'.');
    }
    return true;
}

// Does the close itself, in an order that matters: check the ticket and the document's
// requirements, set the customer, record the payments, check the ticket once more, and only then
// send the close. Failures are thrown; a changed ticket or a pending earlier close is left in
// `run` for closeSale() to handle.
QCoro::Task<void> ClassicWorkspace::closeBody(std::shared_ptr<ClassicCloseRun> run)
{
    QPointer<ClassicWorkspace> self(this);
    co_await ticket();
    if (!self) {
        co_return;
    }
    // The first check comes before the customer or any payment is written to the ticket, so a
    // ticket changed elsewhere is left as it is.
    if (ticketChangedSincePayment(*run)) {
        co_return;
    }
    ClassicCloseDefaults defaults{m_documentType, m_customer.vat, m_customer.customer, m_total};
    const ClassicCloseValues values = ClassicCloseValues::derive(run->request, defaults);
    const bool preview = values.tablePreview();
    const QString previewType = preview ? PosTablePreviewContract::sourceDocumentType(m_documentType) : QString();
    if (!CustomerDocumentPolicy::canIssue(values.documentType, values.taxId)) {
        throw FormatError(QStringLiteral("O documento requer contribuinte válido."));
    }
    if (CustomerDocumentPolicy::requiresCustomer(values.documentType)
        && !CustomerDocumentPolicy::hasCustomer(values.entityCode)) {
        throw FormatError(text().ui(PosService::isCreditNote(values.documentType)
                                        ? QStringLiteral("creditNoteNeedsCustomer")
                                        : QStringLiteral("invoiceReceiptNeedsCustomer")));
    }
    // Kept apart from m_talao, which later reads can change: afterClose() recognises a finished
    // close by the page no longer holding this ticket.
    const QString closed = m_talao;
    if (preview && values.partial()) {
        throw FormatError(QStringLiteral("A visualização de mesa requer o talão completo."));
    }
    ClassicAcceptedClose accepted;
    // Lines and totals are copied before the close is sent, because afterClose() reads the ticket
    // again and the page's own values then no longer describe the issued document.
    accepted.values = values;
    accepted.closedTicket = closed;
    accepted.documentTicket = closed;
    accepted.invoiceLines = values.invoiceLines(m_lines);
    accepted.net = m_net;
    accepted.tax = m_tax;
    accepted.total = m_total;

    // The customer is written to the ticket only when there is a tax number or a customer code to
    // write, and not for a table preview.
    const bool customerCode = m_customer.customer && !m_customer.customer->code.trimmed().isEmpty();
    if (!preview && (!values.taxId.isEmpty() || customerCode)) {
        const std::optional<QString> reply = co_await boundedPosVat(values.entityCode, values.taxId, closed);
        if (!self) {
            co_return;
        }
        if (!reply || reply->trimmed().isEmpty()) {
            // No answer: said as such (or as no connection); nothing was closed yet.
            throw StateError(text().ui(QStringLiteral("closeCustomerNoReply")));
        }
        if (!ClassicCloseReplyJudge::soapOk(*reply)) {
            const QString reason = PosRefusalReason::fromReply(*reply);
            if (!reason.isEmpty()) {
                throw PosRefusedException(reason);
            }
            throw GeneralError(text().ui(QStringLiteral("closeCustomerRefused")));
        }
        // The back end's "ok" is not taken as proof: the ticket is read back and its customer
        // compared with the one asked for before the close continues.
        co_await ticket();
        if (!self) {
            co_return;
        }
        requireSelectedTicketIdentity(values.entityCode, values.taxId);
    }

    QString paymentType = values.paymentMethod;
    QString amountSent = values.amount;
    const QString upperType = values.documentType.trimmed().toUpper();
    // Payments are recorded on the ticket beforehand only for a full close; a partial close
    // carries its payments in its own request, and VM and TL skip this step.
    if (!values.partial() && upperType != u"VM" && upperType != u"TL") {
        if (!values.paymentParts.isEmpty()) {
            co_await prepareTicketPayments(values.paymentParts, closed);
            // The close request has room for one payment type, so the first part names it. With
            // 20.00 in one method and 10.00 in another, both are recorded on the ticket, and the
            // close is sent with the first one's type.
            paymentType = values.paymentParts.first().paymentType;
        } else {
            co_await prepareTicketPayment(values.amount, values.paymentMethod, closed);
        }
        if (!self) {
            co_return;
        }
        // The amounts are already on the ticket by now, so the close itself carries zero.
        amountSent = QStringLiteral("0");
    }
    accepted.paymentType = paymentType;

    // Nothing is issued for a ticket that is no longer the one the cashier was shown and paid.
    co_await ticket();
    if (!self) {
        co_return;
    }
    // The second check covers the time spent on the customer and payment requests, and it is the
    // last point at which nothing has been closed yet.
    if (ticketChangedSincePayment(*run)) {
        co_return;
    }

    const GlobalData data = m_inputs.data;
    std::optional<QString> reply;
    bool acknowledged = false; // the reply acknowledges this very request: the close is issued
    if (values.partial()) {
        std::optional<PosClosePendingException> pending;
        // C++ does not allow co_await inside a catch handler, so the handlers below only store
        // what happened and the follow-up, which reads the ticket again, runs after them.
        std::exception_ptr lost;
        try {
            const std::optional<PosPartialCloseAck> ack = co_await PosService::partialClosePOS(
                amountSent, QStringLiteral("classic-partial|") + run->snapshot, values.taxId, data,
                values.documentType, values.email, values.partialLines, activeMesa(), values.name, values.sourceNumber,
                values.sourceDocumentType, values.paymentMethod, values.paymentParts, values.reason,
                values.sourceSeries, values.series, closed);
            if (ack) {
                reply = ack->reply;
                // A partial close issues its document under a ticket of its own, so the later
                // reads of fiscal data and tax must use this number and not that of the table's
                // ticket.
                accepted.documentTicket = ack->issuedTicket;
                acknowledged = true;
            }
        } catch (const PosClosePendingException &e) {
            pending = e;
        } catch (const PosCloseUncertainException &) {
            lost = std::current_exception();
        }
        if (lost) {
            // The lines may be gone with a document whose reply never came: the sale screen
            // shows the ticket as the back end holds it now, not as it was asked.
            co_await rereadAfterLostClose();
            if (!self) {
                co_return;
            }
            std::rethrow_exception(lost);
        }
        if (pending) {
            // An earlier partial close is still unanswered. Its stored request is handed to
            // closeSale(), which puts the question to the cashier once the barrier is down; if the
            // request cannot be read back, the outcome is reported as uncertain.
            const std::optional<PosPartialCloseRequest> request = PosPartialCloseRequest::fromJson(pending->request());
            if (!request) {
                throw PosCloseUncertainException();
            }
            run->pendingClose = ClassicPendingClose{pending->comId(), *request};
            co_return;
        }
    } else if (preview) {
        // A table preview is sent with fixed amount, payment type and series, and with the
        // document type derived from the page's own one instead of the type in `values`.
        reply = co_await PosService::closePOS(QStringLiteral("0"), values.taxId, data, previewType, values.email,
                                              values.name, values.sourceNumber, values.sourceDocumentType,
                                              QStringLiteral("CC"), values.reason, values.sourceSeries,
                                              QStringLiteral("A"), closed);
    } else {
        reply = co_await PosService::closePOS(amountSent, values.taxId, data, values.documentType, values.email,
                                              values.name, values.sourceNumber, values.sourceDocumentType,
                                              paymentType, values.reason, values.sourceSeries, values.series, closed);
    }
    if (!self) {
        co_return;
    }
    if (!reply || reply->trimmed().isEmpty()) {
        // A full close with no reply may still have been issued, so the ticket and history are
        // consulted before failing. Partial closes and previews do not take that route and fail
        // with the prepared text.
        if (!values.partial() && !preview) {
            co_await offerIssuedDocument(accepted, run->failureText);
            co_return;
        }
        throw GeneralError(run->failureText);
    }
    // Refusal words count only in a reply that acknowledges nothing: an acknowledged close
    // may carry empty error elements and is issued all the same.
    if (!acknowledged && ClassicCloseReplyJudge::temErroFecho(*reply)) {
        qWarning().noquote() << QStringLiteral("Classic POS.Close erro: ") + *reply;
        const PosText texts = text();
        const QString known = ClassicCloseReplyJudge::mensagemErroFecho(*reply, texts);
        // The judge's text is shown when it is specific. When it is one of these two general
        // messages, the reason found in the reply replaces it, if there is one.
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

// Replaces the ticket's payments with `parts`, in order, and stops at the first step that is
// refused or unanswered. Parts added before that stay on the ticket until the next attempt clears
// them.
QCoro::Task<void> ClassicWorkspace::prepareTicketPayments(QList<PosInvoicePaymentPart> parts, QString ticket)
{
    if (parts.isEmpty()) {
        co_return;
    }
    // Session data and texts are copied before the first await, so the rest of the method does not
    // touch the page, which may be gone by then.
    const GlobalData data = m_inputs.data;
    const PosText texts = text();
    // A refused step says the back end's reason, never its raw reply; an unanswered one may
    // be read as no connection.
    const auto require = [](const std::optional<QString> &reply, const QString &failed) {
        if (!reply || reply->trimmed().isEmpty()) {
            throw StateError(failed.trimmed());
        }
        if (!ClassicCloseReplyJudge::soapOk(*reply)) {
            const QString reason = PosRefusalReason::fromReply(*reply);
            throw GeneralError(reason.isEmpty() ? failed.trimmed() : failed.trimmed() + u' ' + reason);
        }
    };
    // Clearing comes first so that a repeated attempt does not add up: after a failed close with
    // 30.00 recorded, adding 30.00 again would leave 60.00 on the ticket.
    const std::optional<QString> cleared = co_await PosService::clearTalaoPaymentsPOS(data, ticket);
    // The message's response placeholder is filled with an empty text, which keeps the raw reply
    // out of it; `require` trims the gap this may leave and appends the refusal reason.
    require(cleared, texts.ui(QStringLiteral("clearTicketPaymentsFailed"), {{QStringLiteral("response"), QString()}}));
    for (const PosInvoicePaymentPart &part : parts) {
        const std::optional<QString> added = co_await PosService::addTalaoPaymentPOS(data, part, ticket);
        require(added, texts.ui(QStringLiteral("addTicketPaymentFailed"),
                                {{QStringLiteral("payment"), part.method}, {QStringLiteral("response"), QString()}}));
    }
}

// Treats a single payment as a list of one, so it gets the same clearing and the same checks. The
// label is what the failure message shows, while the type keeps the method's code.
QCoro::Task<void> ClassicWorkspace::prepareTicketPayment(QString amount, QString method, QString ticket)
{
    PosInvoicePaymentPart part;
    part.paymentType = method;
    part.method = ClassicCloseReplyJudge::paymentLabel(method, text());
    part.amount = amount;
    QList<PosInvoicePaymentPart> parts{part};
    co_await prepareTicketPayments(std::move(parts), std::move(ticket));
}
