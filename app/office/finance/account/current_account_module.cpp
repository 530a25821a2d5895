/*
 * Runs the current account screen: it loads the filter lists, checks and starts the search, and
 * opens the status dialog of a line. The panel edits or reports choices on the filters held here,
 * each change drops the rows on screen, and the shared loader asks for the request again when a
 * search runs. The loads are coroutines that can outlive the module, so each one tests a guarded
 * pointer after waiting before it touches a member. The screen state is shared with other modules,
 * which is why errors and resets after a wait often depend on this one still being shown.
 */
#include "office/finance/account/current_account_module.h"

#include "core/client/quenzor_service.h"
#include "core/client/quenzor_write_once.h"
#include "core/errors/office_failure_text.h"
#include "office/finance/account/account_status_dialog.h"
#include "office/finance/account/current_account_grid.h"
#include "office/finance/account/current_account_items.h"
#include "office/finance/account/current_account_panel.h"
#include "office/finance/account/current_account_rows.h"
#include "office/finance/account/current_account_table.h"
#include "office/finance/finance_kept_writes.h"
#include "office/finance/finance_print.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_list_loader.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/ui/task_runner.h"

#include <QDate>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace {
// Text that is not a real day in this format gives an invalid date, which search() refuses.
QDate accountDate(const QString &text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
}

QString invalidRequest(const QString &message)
{
    return OfficeFailureText::localize(message, QStringLiteral("INVALID_REQUEST"));
}
} // namespace

// The parameter has already been moved into the base when the members are set, so they read the
// base's context(). The `this->` is needed because the parameter hides the accessor's name.
CurrentAccountModule::CurrentAccountModule(OfficeModuleContext context)
    : OfficeModule(std::move(context))
    , m_service(this->context().service)
    , m_session(this->context().session)
    , m_state(this->context().state)
    , m_loader(this->context().loader)
    , m_dialogParent(this->context().workspace)
{
    m_filters.company = this->context().session.description;
    m_filters.setDefaultDates();
}

// Repeats the customer and address checks of search(), because the shared list load can ask for a
// request without passing through it. While addresses load, the address in the filters may not
// belong to the customer yet, so nothing is requested.
OfficeListRequest CurrentAccountModule::listRequest() const
{
    const AccountFilters &f = m_filters;
    const QString customer = f.customer.trimmed();
    if (customer.isEmpty() || f.address.trimmed().isEmpty() || f.loadingAddresses) {
        return OfficeListRequest::nothing();
    }
    if (std::optional<OfficeListRequest> refused = OfficeListRequest::wildcardRefused(customer)) {
        return *refused;
    }
    OfficeListRequest request;
    request.text = f.customer;
    request.fields = Row{{QStringLiteral("Entidade"), f.customer},
                         {QStringLiteral("Data_Inicio"), f.startDate},
                         {QStringLiteral("Data_Fim"), f.endDate},
                         {QStringLiteral("Moeda"), f.currency},
                         {QStringLiteral("Morada"), f.address}};
    // An account the back end cannot read says so: it is not an empty account.
    request.missingIsEmpty = false;
    return request;
}

OfficeListPage CurrentAccountModule::keep(const Rows &reply) const
{
    // Each line gets its running balance; one unreadable amount fails the whole reply
    // (FormatError) before anything is shown.
    return OfficeListPage{currentAccountRows(reply), true};
}

// The same list by which the grid sizes its sections, so column indexes mean the same in both.
QList<TableColumn> CurrentAccountModule::columns() const
{
    return CurrentAccountGrid::columns();
}

void CurrentAccountModule::enter()
{
    // The filter panel starts the first load.
    m_state->clearResults();
    // The filters survive visits to other modules, so dates already set are kept; one blank date
    // is enough to bring the default period back.
    if (m_filters.startDate.trimmed().isEmpty() || m_filters.endDate.trimmed().isEmpty()) {
        m_filters.setDefaultDates();
    }
    startPrepare();
}

QWidget *CurrentAccountModule::filters(WorkspaceListContent *list)
{
    // The panel works on m_filters through this pointer and never loads or resets by itself. Its
    // signals come back here, and the changes reach the screen through the state's notification.
    m_panel = new CurrentAccountPanel(m_state, &m_filters, list);
    connect(m_panel, &CurrentAccountPanel::datesEdited, this, &CurrentAccountModule::resetResults);
    connect(m_panel, &CurrentAccountPanel::currencyChosen, this, &CurrentAccountModule::changeCurrency);
    connect(m_panel, &CurrentAccountPanel::customerChosen, this, &CurrentAccountModule::startChangeEntity);
    connect(m_panel, &CurrentAccountPanel::addressChosen, this, &CurrentAccountModule::changeAddress);
    connect(m_panel, &CurrentAccountPanel::customersRefreshRequested, this, &CurrentAccountModule::startPrepare);
    connect(m_panel, &CurrentAccountPanel::searchRequested, this, &CurrentAccountModule::startSearch);
    return m_panel;
}

void CurrentAccountModule::refreshFilters(bool editing)
{
    Q_UNUSED(editing);
    if (m_panel) {
        m_panel->setVisible(!m_state->hasOpenEditor());
        m_panel->refresh();
    }
}

std::unique_ptr<OfficeListTable> CurrentAccountModule::table(WorkspaceListContent *list, QWidget *frame)
{
    // The table's callbacks may be called after the module is gone. The status callback therefore
    // tests a guarded pointer, while printing needs only its own copy of the context.
    QPointer<CurrentAccountModule> self(this);
    const OfficeModuleContext print = context();
    return std::make_unique<CurrentAccountTable>(
        list, m_state, frame,
        [self](Row row) {
            if (self) {
                self->startShowStatus(row);
            }
        },
        [print](Row row) { TaskRunner::run(print.workspace, printFinanceDocument(print, std::move(row))); });
}

QString CurrentAccountModule::cell(const Row &row, const TableColumn &column) const
{
    return currentAccountCell(row, column);
}

// Currencies come first and customers after them, one at a time. A failed currency load still
// leaves the euro in the list, so a later run goes straight to the customers.
QCoro::Task<void> CurrentAccountModule::prepare()
{
    QPointer<CurrentAccountModule> self(this);
    if (m_filters.currencies.isEmpty()) {
        co_await loadCurrencies();
        if (!self) {
            co_return;
        }
    }
    co_await loadEntities();
    // Another module may have been entered during the loads, and a reset now would wipe its rows
    // from the shared state.
    if (self && shown()) {
        resetResults();
    }
}

QCoro::Task<void> CurrentAccountModule::loadCurrencies()
{
    WorkspaceScreenState *state = m_state;
    // A second call returns at once and does not wait for the running one.
    if (m_filters.loadingCurrencies) {
        co_return;
    }
    QPointer<CurrentAccountModule> self(this);
    m_filters.loadingCurrencies = true;
    state->notify();
    QList<LookupValue> items;
    try {
        const QString action = QStringLiteral("Lookup.Currency");
        QCoro::Task<Rows> sent = m_service->execute(m_session, action);
        const Rows reply = co_await std::move(sent);
        items = accountCurrencyItems(reply);
    } catch (...) {
        // No currency list is no reason to stop: the euro alone is offered.
        items = {accountEuro()};
    }
    if (!self) {
        co_return;
    }
    AccountFilters &f = m_filters;
    f.currencies = items;
    // The chosen currency survives a reload when the new list still has it; otherwise the euro,
    // which is in the list either way, takes its place.
    if (!accountListHas(items, f.currency)) {
        f.currency = QStringLiteral("EUR");
    }
    f.loadingCurrencies = false;
    state->notify();
}

QCoro::Task<void> CurrentAccountModule::loadEntities()
{
    WorkspaceScreenState *state = m_state;
    if (m_filters.loadingCustomers) {
        co_return;
    }
    QPointer<CurrentAccountModule> self(this);
    m_filters.loadingCustomers = true;
    state->notify();
    // Empty means that the load failed, which differs from a reply without customers. A failure
    // clears the list but leaves the chosen customer, while an empty reply clears the choice as
    // well.
    std::optional<QList<LookupValue>> items;
    QString failure;
    try {
        const QString action = QStringLiteral("CurrentAccount.Entity.Query");
        QCoro::Task<Rows> sent = m_service->execute(m_session, action);
        const Rows reply = co_await std::move(sent);
        items = accountCustomerItems(reply);
    } catch (...) {
        failure = OfficeFailureText::describe(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    AccountFilters &f = m_filters;
    if (items) {
        f.customers = *items;
        // A customer missing from the new list takes its addresses along. The address goes back to
        // "%", yet no search can start because the customer is now blank.
        if (!f.customer.trimmed().isEmpty() && !accountListHas(f.customers, f.customer)) {
            f.customer.clear();
            f.addresses.clear();
            f.address = QStringLiteral("%");
        }
    } else {
        f.customers.clear();
        if (shown()) {
            state->errorText = QStringLiteral("Não foi possível carregar os clientes: ") + failure;
        }
    }
    // Reached after success and failure alike; if the flag stayed set, the customer list would
    // remain closed and later calls would return at the guard above.
    f.loadingCustomers = false;
    state->notify();
}

QCoro::Task<void> CurrentAccountModule::loadAddresses(QString customer)
{
    if (customer.trimmed().isEmpty()) {
        co_return;
    }
    QPointer<CurrentAccountModule> self(this);
    WorkspaceScreenState *state = m_state;
    // Each load takes a ticket, and only the latest may write. If customer A is chosen and then B,
    // A's late answer leaves at the test below without touching the list or the loading flag,
    // which B's load still needs.
    const int ticket = m_filters.addressRequest.start();
    m_filters.loadingAddresses = true;
    state->notify();
    std::optional<QList<LookupValue>> items;
    QString failure;
    try {
        Row fields{{QStringLiteral("Entidade"), customer}};
        const QString action = QStringLiteral("Entity.Address.Query");
        QCoro::Task<Rows> sent = m_service->execute(m_session, action, customer, 0, std::move(fields));
        const Rows reply = co_await std::move(sent);
        items = accountAddressItems(reply);
    } catch (...) {
        failure = OfficeFailureText::describe(std::current_exception());
    }
    if (!self || !m_filters.addressRequest.isLatest(ticket)) {
        co_return;
    }
    AccountFilters &f = m_filters;
    if (!items) {
        // With the address empty, listRequest() and search() refuse until an address is chosen
        // again, so a failed load never turns silently into a search over all addresses.
        f.addresses.clear();
        f.address.clear();
        if (shown()) {
            state->errorText = QStringLiteral("Não foi possível carregar as moradas: ") + failure;
        }
    } else if (f.customer.trimmed() == customer) {
        // An answer for a customer no longer chosen is not stored, but it still ends the loading
        // flag below. This happens when the choice was cleared meanwhile, since a blank code
        // starts no newer ticket.
        f.addresses = *items;
        // "%" stands for all addresses and is tested apart from the loaded ones. An address
        // missing from the list, such as the blank one left by changeEntity(), falls back to it.
        if (f.address != QLatin1String("%") && !accountListHas(f.addresses, f.address)) {
            f.address = QStringLiteral("%");
        }
    }
    f.loadingAddresses = false;
    state->notify();
}

QCoro::Task<void> CurrentAccountModule::changeEntity(QString code)
{
    // The rows on screen belong to the previous customer, so they go before the filters change and
    // the wait begins.
    resetResults();
    AccountFilters &f = m_filters;
    f.customer = code;
    f.addresses.clear();
    f.address.clear();
    m_state->notify();
    co_await loadAddresses(code);
}

void CurrentAccountModule::changeCurrency(const QString &code)
{
    m_filters.currency = code;
    resetResults();
}

void CurrentAccountModule::changeAddress(const QString &code)
{
    m_filters.address = code;
    resetResults();
}

void CurrentAccountModule::resetResults()
{
    WorkspaceScreenState *state = m_state;
    // A search still in flight carries the older generation, so its answer no longer counts and
    // cannot refill the list after the filters changed.
    ++state->requestGeneration;
    state->searchTimer()->stop();
    state->replaceRows({});
    state->totalCount = 0;
    state->currentPage = 0;
    // The panel keeps "Pesquisar" disabled while this is set, and the dropped search should not
    // hold it.
    state->loading = false;
    state->notify();
}

// The checks run in the order customer, address, dates, and the first that fails gives the
// message. Only then are unanswered cancellations settled and the list loaded.
QCoro::Task<void> CurrentAccountModule::search()
{
    WorkspaceScreenState *state = m_state;
    AccountFilters &f = m_filters;
    std::optional<QString> refused;
    const QDate start = accountDate(f.startDate);
    const QDate end = accountDate(f.endDate);
    if (f.customer.trimmed().isEmpty()) {
        refused = invalidRequest(QStringLiteral("Selecione a entidade."));
    } else if (f.address.trimmed().isEmpty() || f.loadingAddresses) {
        refused = invalidRequest(QStringLiteral("Selecione a morada."));
    } else if (!start.isValid() || !end.isValid()) {
        refused = invalidRequest(QStringLiteral("Indique as datas inicial e final."));
    }
    if (refused) {
        state->errorText = refused;
        state->notify();
        co_return;
    }
    // Both dates are valid here. The texts themselves are swapped, because listRequest() reads
    // them and the panel shows them.
    if (start > end) {
        std::swap(f.startDate, f.endDate);
    }
    QPointer<CurrentAccountModule> self(this);
    // A cancel left without an answer goes again under its id before the list is read: only its
    // answer settles it, and the list then shows the document as it is.
    QCoro::Task<QList<KeptWriteRule::Answer>> settling =
        FinanceKeptWrites::settleAction(m_service, m_session, QStringLiteral("Document.Cancel"));
    const QList<KeptWriteRule::Answer> answers = co_await std::move(settling);
    if (!self) {
        co_return;
    }
    co_await m_loader->load();
    if (!self) {
        co_return;
    }
    // Only the last answer decides whether there is something to tell, and the emptiness test must
    // come first for constLast(). An error from the list load takes precedence and is not
    // overwritten.
    const bool told = !answers.isEmpty() && answers.constLast().answer != KeptWriteAnswer::applied;
    if (told && !state->errorText) {
        state->errorText = FinanceKeptWrites::sentenceOf(answers);
        state->notify();
    }
}

// Opens the dialog with a sender for the cancellation and searches again only when the
// cancellation was confirmed and this module is still shown.
QCoro::Task<void> CurrentAccountModule::showStatus(Row row)
{
    QPointer<CurrentAccountModule> self(this);
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    const std::shared_ptr<QuenzorActionId> cancelId = m_cancelId;
    // The sender captures the service, session and id instead of the module, so a cancellation
    // under way does not depend on the module still existing. The shared id makes a retry go out
    // as the same action, not as a second cancellation.
    AccountStatusDialog::Cancel cancel = [service, session, cancelId](QString document, QString reason) {
        Row fields{{QStringLiteral("Documento"), document}, {QStringLiteral("Motivo"), reason}};
        QuenzorWriteOnce::Write write{QStringLiteral("Document.Cancel"), document, std::move(fields)};
        write.record = QStringLiteral("Document/") + document;
        // Kept in the outbox until answered, so a restart resends the cancel as it went.
        WriteOutbox outbox = QuenzorWriteOnce::outboxOf(QStringLiteral("finance"), *service, session);
        return QuenzorWriteOnce::execute(service, session, cancelId, std::move(write), std::move(outbox));
    };
    QCoro::Task<bool> asked = AccountStatusDialog::ask(m_dialogParent, std::move(row), std::move(cancel));
    const bool cancelled = co_await std::move(asked);
    if (!cancelled || !self || !shown()) {
        co_return;
    }
    co_await search();
}

// Slots cannot wait for a coroutine, so the start methods hand theirs over here.
void CurrentAccountModule::run(QCoro::Task<void> task)
{
    runOfficeTask(this, m_state, std::move(task));
}

void CurrentAccountModule::startPrepare()
{
    run(prepare());
}

void CurrentAccountModule::startChangeEntity(const QString &code)
{
    run(changeEntity(code));
}

void CurrentAccountModule::startSearch()
{
    run(search());
}

void CurrentAccountModule::startShowStatus(const Row &row)
{
    run(showStatus(row));
}

OfficeModuleEntry CurrentAccountModule::entry()
{
    OfficeModuleDescription description;
    description.index = WorkspaceModules::currentAccount;
    description.label = QStringLiteral("Conta Corrente");
    // listRequest() supplies only the text and fields; the action of this list is named here.
    description.action = QStringLiteral("CurrentAccount.Query");
    description.icon = QStringLiteral("wallet-open");
    description.section = OfficeMenuSection::finance;
    description.rowsOpen = false;
    description.asksForFilter = false;
    return officeModuleEntry<CurrentAccountModule>(std::move(description));
}
