/*
 * Plays the pages that closing a sale opens, for tests. Answers are queued beforehand, and the
 * callbacks handed out by pages() record what they were given, wait one millisecond where a page
 * would show, then take the next answer. The callbacks and the object share one State through a
 * shared pointer, so answers queued after pages() was called still reach them. Position, notice
 * and reviewEntry come unchanged from the base pages.
 */
#include "scripted_close_pages.h"

#include "platform/async/delay.h"
#include "pos/models/pos_partial_close_line.h"

#include <chrono>
#include <utility>

struct ScriptedClosePages::State
{
    std::shared_ptr<Calls> calls;
    QList<PaymentScript> payments;
    PaymentScript everyPayment;
    QList<std::optional<PosEntitySearchResult>> customers;
    std::optional<CopyDocumentRequest> copy;
};

ScriptedClosePages::ScriptedClosePages()
    : m_state(std::make_shared<State>())
    , m_calls(std::make_shared<Calls>())
{
    // State and the object point at one Calls, so forgetCalls(), which assigns into it rather than
    // replacing the pointer, also clears what the callbacks go on writing to.
    m_state->calls = m_calls;
}

namespace {
// A free coroutine taking the request by value keeps it in its own frame, so the answer does not
// depend on the lifetime of the lambda that started it.
QCoro::Task<std::optional<ClassicPaymentRequest>> answered(std::optional<ClassicPaymentRequest> request)
{
    co_return request;
}

QCoro::Task<std::optional<ClassicPaymentRequest>> partialOfFirstLine(ClassicPaymentScreenArgs args)
{
    ClassicPaymentRequest request;
    request.paymentType = QStringLiteral("N");
    request.documentType = QStringLiteral("FS");
    // Without lines the request goes out with its types set but no partial line and no amount.
    if (!args.lines.isEmpty()) {
        request.partialLines = {PosPartialCloseLine::fromLinha(args.lines.first(), 1)};
        // The amount is sent with a decimal point: a line value of "9,80" becomes "9.80". The
        // replace edits this coroutine's own copy of the arguments.
        request.amount = args.lines.first().valor.replace(u',', u'.');
    }
    co_return request;
}
} // namespace

void ScriptedClosePages::answerPayment(std::optional<ClassicPaymentRequest> request)
{
    scriptPayment([request](ClassicPaymentScreenArgs) { return answered(request); });
}

void ScriptedClosePages::scriptPayment(PaymentScript script)
{
    m_state->payments.append(std::move(script));
}

void ScriptedClosePages::answerEveryPayment(PaymentScript script)
{
    m_state->everyPayment = std::move(script);
}

void ScriptedClosePages::answerPartialOfFirstLine()
{
    scriptPayment([](ClassicPaymentScreenArgs args) { return partialOfFirstLine(std::move(args)); });
}

void ScriptedClosePages::answerCustomer(std::optional<PosEntitySearchResult> customer)
{
    m_state->customers.append(std::move(customer));
}

void ScriptedClosePages::answerCopy(std::optional<CopyDocumentRequest> copy)
{
    m_state->copy = std::move(copy);
}

QCoro::Task<std::optional<ClassicPaymentRequest>> ScriptedClosePages::payment(std::shared_ptr<State> state,
                                                                               ClassicPaymentScreenArgs args)
{
    state->calls->payments.append(args);
    co_await Async::delay(std::chrono::milliseconds(1));
    // With neither a queued nor a standing script the page counts as cancelled; calling an empty
    // std::function would throw instead.
    if (state->payments.isEmpty() && !state->everyPayment) {
        co_return std::nullopt;
    }
    // Queued scripts are used up first, then the standing one answers each time. The local copy
    // keeps a lambda's captures alive until the coroutine it started has finished.
    const PaymentScript script = state->payments.isEmpty() ? state->everyPayment : state->payments.takeFirst();
    co_return co_await script(std::move(args));
}

QCoro::Task<std::optional<PosEntitySearchResult>> ScriptedClosePages::customer(std::shared_ptr<State> state)
{
    ++state->calls->customerSearches;
    co_await Async::delay(std::chrono::milliseconds(1));
    // A queued nullopt and an empty queue look the same to the caller: no customer chosen.
    co_return state->customers.isEmpty() ? std::nullopt : state->customers.takeFirst();
}

QCoro::Task<std::optional<CopyDocumentRequest>> ScriptedClosePages::copy(std::shared_ptr<State> state)
{
    co_await Async::delay(std::chrono::milliseconds(1));
    // Counted after the wait, so a test that sees the count rise knows the dialog is about to
    // answer, not just that it was opened.
    ++state->calls->copies;
    // The exchange empties the slot, so one answerCopy() serves a single opening and a second call
    // before it overwrites the first.
    co_return std::exchange(state->copy, std::nullopt);
}

QCoro::Task<bool> ScriptedClosePages::preview(std::shared_ptr<State> state, PosInvoice invoice)
{
    state->calls->previews.append(std::move(invoice));
    co_await Async::delay(std::chrono::milliseconds(1));
    // The preview answers false whatever the invoice; tests read the invoice from the recorded
    // calls.
    co_return false;
}

ClassicWorkspacePages ScriptedClosePages::pages() const
{
    ClassicWorkspacePages pages = m_base.pages();
    const std::shared_ptr<State> state = m_state;
    pages.paymentPage = [state](QWidget *, ClassicPaymentScreenArgs args) { return payment(state, std::move(args)); };
    pages.customerSearchPage = [state](QWidget *, GlobalData) { return customer(state); };
    pages.previewPage = [state](QWidget *, PosInvoice invoice, GlobalData) { return preview(state, std::move(invoice)); };
    pages.copyDocumentPage = [state](QWidget *, CopyDocumentTypesLoader) { return copy(state); };
    // The builder is only observed: input and options are recorded, and the real PosInvoiceBuilder
    // still produces the invoice.
    pages.buildInvoice = [state](const PosInvoiceInput &input, const PosInvoiceOptions &options) {
        state->calls->invoices.append(input);
        state->calls->invoiceOptions.append(options);
        return PosInvoiceBuilder::fromPedido(input, options);
    };
    return pages;
}
