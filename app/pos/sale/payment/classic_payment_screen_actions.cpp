// The payment page's customer check, discount, join, lookups and partial selection.
#include "pos/sale/payment/classic_payment_screen.h"

#include "core/errors/quenzor_error_text.h"
#include "core/texts/field_rule_text.h"
#include "core/texts/tax_id_name.h"
#include "platform/async/shared_outcome.h"
#include "platform/ui/field_sentence.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "pos/models/pos_numbers.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/entity_tax_id_service.h"
#include "pos/protocol/pos_jq_entity_service.h"
#include "pos/protocol/pos_service.h"
#include "pos/sale/partial/pos_partial_close_screen.h"
#include "pos/sale/payment/classic_payment_join_dialog.h"
#include "pos/sale/payment/classic_payment_state.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QVariant>

#include <chrono>
#include <exception>

// One check serves all callers: while one runs, later callers wait for its outcome instead of
// starting a second lookup. Without a running check, a number that needs none gives true at once.
QCoro::Task<bool> ClassicPaymentScreen::validateCustomerVat()
{
    if (m_taxIdCheck) {
        // The local copy keeps the outcome alive while waiting, as runTaxIdCheck() clears the
        // member before it delivers the answer.
        const auto running = m_taxIdCheck;
        co_return co_await running->wait();
    }
    if (!m_state->customer().taxIdNeedsCheck()) {
        co_return true;
    }
    const auto outcome = std::make_shared<Async::SharedOutcome<bool>>();
    // Stored before the check starts, because a check that needs no lookup can finish within the
    // call below and clears the member itself. Stored afterwards, the finished outcome would stay
    // there and answer every later check with an old result.
    m_taxIdCheck = outcome;
    // Not tied to this page: every caller waiting on the outcome must be resumed.
    runTaxIdCheck(QPointer<ClassicPaymentScreen>(this), m_state->customer().taxId().trimmed(), outcome);
    co_return co_await outcome->wait();
}

// Static, with its arguments held by value, so it can run to the end after the page is gone.
QCoro::Task<void> ClassicPaymentScreen::runTaxIdCheck(QPointer<ClassicPaymentScreen> self, QString taxId,
                                                     std::shared_ptr<Async::SharedOutcome<bool>> outcome)
{
    bool answer = false;
    try {
        // The page is still alive here: it makes this call itself, and nothing has waited yet.
        answer = co_await self->performCustomerVatValidation(taxId);
    } catch (...) {
        // An exception counts as a refusal, so the waiting callers still get an answer.
        answer = false;
    }
    // Cleared before the waiters resume, so one that checks again starts afresh; the comparison
    // leaves any other check's outcome alone.
    if (self && self->m_taxIdCheck == outcome) {
        self->m_taxIdCheck.reset();
    }
    outcome->succeed(answer);
}

// Runs from cheap to costly: the final consumer's number is accepted without a lookup, a locally
// invalid one is refused with a message, and anything else goes to the lookup handler.
QCoro::Task<bool> ClassicPaymentScreen::performCustomerVatValidation(QString taxId)
{
    if (m_state->customer().isFinalConsumerTaxId(taxId)) {
        m_state->customer().acceptFinalConsumer(taxId);
        co_return true;
    }
    if (EntityTaxIdService::locallyValid(m_state->customer().companyCountry(), taxId)
        == EntityTaxIdService::LocalCheck::invalid) {
        showMessage(TaxIdName::invalid(m_texts, m_state->customer().companyCountry()));
        co_return false;
    }
    QPointer<ClassicPaymentScreen> self(this);
    // The copy keeps the handler alive during the wait, even if the page and its m_args are
    // deleted.
    const auto find = m_args.onFindEntityByVat;
    if (!find) {
        co_return false;
    }
    // While this is set, finish() ignores presses.
    m_state->customer().setValidatingTaxId(true);
    std::optional<PosEntitySearchResult> found;
    bool failed = false;
    try {
        found = co_await find(taxId);
    } catch (...) {
        // Only noted here, since showing a message needs the page, which is tested first.
        failed = true;
    }
    if (!self) {
        co_return false;
    }
    if (failed) {
        showMessage(m_texts.ui(QStringLiteral("entitySearchFailed")));
        m_state->customer().setValidatingTaxId(false);
        co_return false;
    }
    if (m_state->customer().taxId().trimmed() != taxId) {
        m_state->customer().setValidatingTaxId(false); // typed meanwhile: this answer is for another text
        co_return false;
    }
    m_state->customer().acceptCustomerLookup(taxId, found);
    // Finding no entity is not a refusal: the user is told, but the answer is still true and the
    // close can go on.
    if (!found) {
        showMessage(
            TaxIdName::sentence(m_texts, m_state->customer().companyCountry(), QStringLiteral("taxIdNotValidated")));
    }
    co_return true;
}

// Checks in three steps before anything is sent: each field by itself, then the amount against the
// ticket's total, then whether the two together give a usable discount.
QCoro::Task<void> ClassicPaymentScreen::applyDiscount()
{
    if (m_state->extras().discountRunning()) {
        co_return;
    }
    // A field the rules refuse says why beside it; nothing is sent.
    bool refused = false;
    for (const auto &[name, checked] : {std::pair{QStringLiteral("discount-percent"), m_state->extras().checkedPercent()},
                                        std::pair{QStringLiteral("discount-value"), m_state->extras().checkedValue()}}) {
        auto *field = findChild<QLineEdit *>(name);
        FieldSentence::show(field, FieldRuleText::sentence(checked, m_texts));
        // The loop does not stop at the first refusal, so two wrong fields both get their sentence
        // from one press.
        refused = refused || !checked.ok();
    }
    if (refused) {
        co_return;
    }
    ClassicPaymentExtras::DiscountRefusal refusal = ClassicPaymentExtras::DiscountRefusal::none;
    const auto input = m_state->extras().discountInput(m_state->currentTotalCents(), &refusal);
    // For example, 12.50 asked on a ticket of 10.00 ends here, with both amounts named in the
    // sentence.
    if (refusal == ClassicPaymentExtras::DiscountRefusal::aboveTotal) {
        // Read right, and more than there is to take off: said beside the amount.
        const std::optional<qint64> asked = PosNumbers::readCents(m_state->extras().checkedValue().value);
        FieldSentence::show(findChild<QLineEdit *>(QStringLiteral("discount-value")),
                            m_texts.ui(QStringLiteral("discountAboveTotal"),
                                       {{QStringLiteral("value"), PosNumbers::shownCents(asked.value_or(0))},
                                        {QStringLiteral("total"), PosNumbers::shownCents(m_state->currentTotalCents())}}));
        co_return;
    }
    // Other reasons for having no discount, such as both kinds given at once, end with a notice
    // instead of a sentence beside a field.
    if (!input) {
        SnackBar::show(this, m_texts.ui(QStringLiteral("discountInputRequired")),
                       std::chrono::seconds(4));
        co_return;
    }
    const auto apply = m_args.onApplyDiscount;
    // Tested before the running flag is set, so leaving here cannot keep the page busy.
    if (!apply) {
        co_return;
    }
    QPointer<ClassicPaymentScreen> self(this);
    m_state->extras().setDiscountRunning(true);
    std::exception_ptr error;
    try {
        // Cents leave as an amount of two decimals, exactly.
        const ClassicPaymentTicket ticket = co_await apply(input->percent, double(input->valueCents) / 100.0);
        if (!self) {
            co_return;
        }
        // Applied: the new total shows what was given, and both fields are ready for another.
        m_state->adoptTicket(ticket.first, ticket.second, true);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (error) {
        showMessage(QuenzorErrorText::forDisplay(error));
    }
    // Reached after success and failure alike, so the page becomes usable again either way.
    m_state->extras().setDiscountRunning(false);
}

// Reads the open tickets, narrows them to candidates, lets the user tick some and passes these to
// the join handler. The running flag is held through all of it, the dialog included, so neither a
// second join nor finish() can start meanwhile.
QCoro::Task<void> ClassicPaymentScreen::joinTables()
{
    const auto join = m_args.onJoinTables;
    if (m_state->extras().joinRunning() || !join) {
        co_return;
    }
    QPointer<ClassicPaymentScreen> self(this);
    m_state->extras().setJoinRunning(true);
    bool failed = false;
    try {
        const std::optional<QString> reply = co_await PosService::getMesasAbertas(m_args.session);
        if (!self) {
            co_return;
        }
        ClassicPosRepository::requireNoFault(reply);
        QCoro::Task<Rows> reading = ClassicPosRepository::readRows(*reply);
        const Rows openRows = co_await reading;
        if (!self) {
            co_return;
        }
        const Rows candidates = ClassicPosRepository::joinTableCandidates(
            openRows, m_state->document().terminalDocumentType(), m_args.ticket);
        auto *navigator = Navigator::of(this);
        if (!navigator) {
            // This return skips the common ending, so the flag is cleared here.
            m_state->extras().setJoinRunning(false);
            co_return;
        }
        const RouteResult chosen = co_await navigator->showDialog(new ClassicPaymentJoinDialog(candidates, m_texts));
        if (!self) {
            co_return;
        }
        // Cancelling gives no result and so an empty list: no join is made and the flag is simply
        // cleared below.
        const QStringList tickets = chosen ? chosen->toStringList() : QStringList();
        if (!tickets.isEmpty()) {
            const ClassicPaymentTicket ticket = co_await join(tickets);
            if (!self) {
                co_return;
            }
            // False where applyDiscount() passes true, as no discount was applied here.
            m_state->adoptTicket(ticket.first, ticket.second, false);
        }
    } catch (...) {
        // C++ allows no co_await inside a catch block, so the alert is shown further down.
        failed = true;
    }
    if (!self) {
        co_return;
    }
    if (failed) {
        // The flag is cleared only after the alert has been closed.
        co_await alert(m_texts.ui(QStringLiteral("joinTables")), PosText::of(this).serverError());
        if (!self) {
            co_return;
        }
    }
    m_state->extras().setJoinRunning(false);
}

// Ends when the dialog is closed, or at once and silently without a Navigator. The strings are
// taken by value because they must last across the wait.
QCoro::Task<void> ClassicPaymentScreen::alert(QString title, QString text)
{
    auto *navigator = Navigator::of(this);
    if (!navigator) {
        co_return;
    }
    auto *box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("payment-alert"));
    co_await navigator->showDialog(box);
}

QCoro::Task<void> ClassicPaymentScreen::pending(QString label)
{
    co_await alert(label, m_texts.ui(QStringLiteral("pendingFunction")));
}

QCoro::Task<void> ClassicPaymentScreen::loadWarehouses()
{
    QPointer<ClassicPaymentScreen> self(this);
    std::optional<QString> reply;
    try {
        reply = co_await PosJqEntityService::readLookup(QStringLiteral("Lookup.Warehouse"), m_args.session);
    } catch (...) {
        // A failed lookup shows no message and leaves the warehouse list as it was.
        co_return;
    }
    if (self) {
        m_state->extras().setWarehouses(lookupRows(reply));
    }
}

QCoro::Task<void> ClassicPaymentScreen::loadSellers()
{
    QPointer<ClassicPaymentScreen> self(this);
    std::optional<QString> reply;
    try {
        reply = co_await PosJqEntityService::readLookup(QStringLiteral("Soap_Jq.Ver_Vendedores"), m_args.session);
    } catch (...) {
        // As with the warehouses, a failure is silent and the sellers stay unchanged.
        co_return;
    }
    if (self) {
        m_state->extras().setSellers(lookupRows(reply));
    }
}

QCoro::Task<void> ClassicPaymentScreen::selectPartial()
{
    auto *navigator = Navigator::of(this);
    if (!navigator) {
        co_return;
    }
    QPointer<ClassicPaymentScreen> self(this);
    const RouteResult result =
        co_await navigator->push(new PosPartialCloseScreen(m_args.position, m_state->currentLines()));
    // Leaving the partial page without a result keeps the selection as it is.
    if (!self || !result) {
        co_return;
    }
    const auto lines = result->value<QList<PosPartialCloseLine>>();
    // An empty list is ignored as well, so it does not undo an earlier partial selection.
    if (!lines.isEmpty()) {
        m_state->selectPartialLines(lines);
    }
}
