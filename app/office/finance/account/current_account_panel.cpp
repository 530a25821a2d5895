/*
 * Shows the filters of the current account and reports what the user chooses. The panel holds no
 * values of its own: the date fields write straight into the shared filters, while list choices
 * and button clicks leave as signals for the owner to act on. The way back is refresh(), which
 * copies filters and loading flags into the widgets and must be called after each change. The
 * filters and the state are held as plain pointers, so both have to outlive the panel.
 */
#include "office/finance/account/current_account_panel.h"

#include "controls/responsive_filter_row.h"
#include "controls/search_date_field.h"
#include "office/finance/account/current_account_items.h"
#include "office/finance/account/account_filters.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kAccountSpinnerSide = 18;

QList<JqValueListItem> accountItems(const QList<LookupValue> &values)
{
    QList<JqValueListItem> items;
    for (const LookupValue &value : values) {
        items.append({value.code, value.label});
    }
    return items;
}

// An invalid value means that nothing is chosen and goes out as an empty code.
QString chosenCode(const QVariant &value)
{
    return value.isValid() ? value.toString() : QString();
}

// Opens or closes a list to choices. Only a change touches its callback, so a list whose
// own choice is being handled never loses the callback that runs.
void accountListOpen(JqValueList *list, bool open, const JqValueList::OnChanged &onChanged)
{
    // A list without a callback counts as disabled, so "disabled" equal to "open" means the list
    // is in the wrong state. Disabled and to be opened gets the callback back, enabled and to be
    // closed loses it, and in the other two cases nothing is touched.
    if (list->testAttribute(Qt::WA_Disabled) == open) {
        list->setOnChanged(open ? onChanged : JqValueList::OnChanged());
    }
}

// Gives a block whose margin-free column is handed back through `column`; the block owns that
// layout.
QWidget *accountColumn(QWidget *parent, QVBoxLayout **column)
{
    auto *block = new QWidget(parent);
    *column = new QVBoxLayout(block);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(KivoStyle::spaceS);
    return block;
}
} // namespace

CurrentAccountPanel::CurrentAccountPanel(WorkspaceScreenState *state, AccountFilters *filters, QWidget *parent)
    : QFrame(parent)
    , m_state(state)
    , m_filters(filters)
{
    setObjectName(QStringLiteral("currentAccountPanel"));
    KivoStyle::setKind(this, KivoStyle::Kind::card);
    setStyleSheet(QStringLiteral("#currentAccountPanel { background: white; border: 1px solid #b9dcd6;"
                                 " border-radius: 14px; }"));
    // The callbacks must exist before the blocks are built, since the lists receive them there.
    // They stay as members so that refresh() can put them back after a list was closed for
    // loading.
    m_onCurrency = [this](const QVariant &value) { Q_EMIT currencyChosen(chosenCode(value)); };
    m_onCustomer = [this](const QVariant &value) { Q_EMIT customerChosen(chosenCode(value)); };
    m_onAddress = [this](const QVariant &value) { Q_EMIT addressChosen(chosenCode(value)); };

    auto *paper = new QVBoxLayout(this);
    paper->setContentsMargins(14, 10, 14, 10);
    m_row = new ResponsiveFilterRow(this);
    m_row->addBlock(periodBlock(), 3);
    m_row->addBlock(customerBlock(), 3);
    m_row->addBlock(buttonBlock(), 0);
    paper->addWidget(m_row);
    // Comes last because it touches widgets from all three blocks.
    refresh();
}

QWidget *CurrentAccountPanel::periodBlock()
{
    QVBoxLayout *column = nullptr;
    QWidget *block = accountColumn(this, &column);
    AccountFilters &f = *m_filters;
    m_company = new QLabel(f.company, block);
    m_company->setObjectName(QStringLiteral("accountCompany"));
    QFont bold = m_company->font();
    bold.setBold(true);
    m_company->setFont(bold);
    column->addWidget(m_company);

    auto *line = new QHBoxLayout;
    line->setSpacing(KivoStyle::spaceS);
    // Each field gets a pointer to the filter's text and edits it in place. That is why
    // datesEdited carries no value: the owner only has to drop the old results.
    const auto dateField = [this, block](QString *text, const QString &label, const char *name) {
        auto *field = new SearchDateField(text, label, block);
        field->setObjectName(QString::fromLatin1(name));
        field->setBounds(QDate(1900, 1, 1), QDate(2100, 1, 1));
        field->setPickToolTip(QStringLiteral("Escolher data"));
        field->setFixedWidth(150);
        connect(field, &SearchDateField::edited, this, &CurrentAccountPanel::datesEdited);
        return field;
    };
    m_start = dateField(&f.startDate, QStringLiteral("Data inicial"), "accountStartDate");
    line->addWidget(m_start);
    auto *to = new QLabel(QStringLiteral("· a"), block);
    KivoStyle::setKind(to, KivoStyle::Kind::help);
    line->addWidget(to);
    m_end = dateField(&f.endDate, QStringLiteral("Data final"), "accountEndDate");
    line->addWidget(m_end);
    JqValueList::Options plain{false, {}};
    // The list is built with its callback and so starts open; the refresh() at the end of the
    // constructor closes it if the currencies are still loading.
    m_currency = new JqValueList(JqFieldDecoration{QStringLiteral("Moeda"), {}, {}, {}, true}, f.currency,
                                 accountItems(f.currencies), m_onCurrency, plain, block);
    m_currency->setObjectName(QStringLiteral("accountCurrency"));
    m_currency->setMinimumWidth(130);
    line->addWidget(m_currency, 1, Qt::AlignBottom);
    m_currencySpinner = new BusySpinner(kAccountSpinnerSide, KivoStyle::primary(), block);
    m_currencySpinner->setObjectName(QStringLiteral("accountCurrencyLoading"));
    line->addWidget(m_currencySpinner, 0, Qt::AlignVCenter);
    column->addLayout(line);
    column->addStretch(1);
    return block;
}

QWidget *CurrentAccountPanel::customerBlock()
{
    QVBoxLayout *column = nullptr;
    QWidget *block = accountColumn(this, &column);
    const AccountFilters &f = *m_filters;
    auto *line = new QHBoxLayout;
    line->setSpacing(KivoStyle::spaceS);
    // Starts without a choice, even when the filters already hold a customer; refresh() sets it
    // once the code is found among the items.
    m_customer = new JqValueList(
        JqFieldDecoration{QStringLiteral("Cliente"), QStringLiteral("Selecione uma entidade"), {}, {}, true}, QVariant(),
        accountItems(f.customers), m_onCustomer, block);
    m_customer->setObjectName(QStringLiteral("accountCustomer"));
    m_customer->setMinimumWidth(220);
    line->addWidget(m_customer, 1);
    m_refreshCustomers = new QToolButton(block);
    m_refreshCustomers->setObjectName(QStringLiteral("accountRefreshCustomers"));
    m_refreshCustomers->setIcon(KivoIcons::refresh(KivoStyle::primary()));
    m_refreshCustomers->setToolTip(QStringLiteral("Atualizar clientes"));
    m_refreshCustomers->setAutoRaise(true);
    connect(m_refreshCustomers, &QToolButton::clicked, this, &CurrentAccountPanel::customersRefreshRequested);
    line->addWidget(m_refreshCustomers);
    m_customerSpinner = new BusySpinner(kAccountSpinnerSide, KivoStyle::primary(), block);
    m_customerSpinner->setObjectName(QStringLiteral("accountCustomersLoading"));
    line->addWidget(m_customerSpinner);
    column->addLayout(line);

    line = new QHBoxLayout;
    line->setSpacing(KivoStyle::spaceS);
    JqValueList::Options plain{false, {}};
    // Starts without items as well, since refresh() puts "Todas" in front of the loaded addresses
    // each time.
    m_address = new JqValueList(
        JqFieldDecoration{QStringLiteral("Morada"), QStringLiteral("Selecione uma morada"), {}, {}, true}, QVariant(),
        {}, m_onAddress, plain, block);
    m_address->setObjectName(QStringLiteral("accountAddress"));
    line->addWidget(m_address, 1);
    m_addressSpinner = new BusySpinner(kAccountSpinnerSide, KivoStyle::primary(), block);
    m_addressSpinner->setObjectName(QStringLiteral("accountAddressesLoading"));
    line->addWidget(m_addressSpinner);
    column->addLayout(line);
    return block;
}

QWidget *CurrentAccountPanel::buttonBlock()
{
    QVBoxLayout *column = nullptr;
    QWidget *block = accountColumn(this, &column);
    m_search = new QPushButton(QStringLiteral("Pesquisar"), block);
    m_search->setObjectName(QStringLiteral("accountSearchButton"));
    KivoStyle::setKind(m_search, KivoStyle::Kind::filledButton);
    // The click is passed on without checking the filters; the owner's search tells the user what
    // is missing.
    connect(m_search, &QPushButton::clicked, this, &CurrentAccountPanel::searchRequested);
    column->addWidget(m_search);
    // A print of the whole statement is not offered yet; the button only holds its place.
    m_print = new QPushButton(QStringLiteral("Imprimir"), block);
    m_print->setObjectName(QStringLiteral("accountPrintButton"));
    KivoStyle::setKind(m_print, KivoStyle::Kind::outlinedButton);
    m_print->setEnabled(false);
    column->addWidget(m_print);
    column->addStretch(1);
    return block;
}

// Copies from the filters to the widgets only, so it can run on each notification without changing
// a filter.
void CurrentAccountPanel::refresh()
{
    const AccountFilters &f = *m_filters;
    m_company->setText(f.company);
    m_company->setVisible(!f.company.isEmpty());
    // The text is set only when it differs, because setText() moves the cursor to the end and
    // would disturb someone typing in the field.
    if (m_start->editor()->text() != f.startDate) {
        m_start->editor()->setText(f.startDate);
    }
    if (m_end->editor()->text() != f.endDate) {
        m_end->editor()->setText(f.endDate);
    }
    m_currency->setItems(accountItems(f.currencies));
    // A currency not in the list is shown as the euro, but the filter itself is left alone; the
    // module corrects it when the currencies have loaded.
    m_currency->setInitialValue(accountListHas(f.currencies, f.currency) ? f.currency : QStringLiteral("EUR"));
    accountListOpen(m_currency, !f.loadingCurrencies, m_onCurrency);
    m_currencySpinner->setVisible(f.loadingCurrencies);

    m_customer->setItems(accountItems(f.customers));
    // The list lookup ignores blanks around the code, so the trimmed code is what matches an item.
    // An unknown customer shows as no choice.
    m_customer->setInitialValue(accountListHas(f.customers, f.customer) ? QVariant(f.customer.trimmed()) : QVariant());
    accountListOpen(m_customer, !f.loadingCustomers, m_onCustomer);
    // The refresh button and the spinner take turns, so a second reload cannot be asked for while
    // one runs.
    m_refreshCustomers->setVisible(!f.loadingCustomers);
    m_customerSpinner->setVisible(f.loadingCustomers);

    // "%" is not part of the loaded addresses and is added on each refresh, so "Todas" is offered
    // even when a customer has no addresses or their load failed.
    QList<JqValueListItem> addresses{{QStringLiteral("%"), QStringLiteral("Todas")}};
    addresses.append(accountItems(f.addresses));
    m_address->setItems(addresses);
    QVariant address;
    // The address stays unset when it is neither "%" nor a loaded one, as right after a customer
    // change, when the filter is blank and the list shows its hint.
    if (f.address == QLatin1String("%") || accountListHas(f.addresses, f.address)) {
        address = f.address.trimmed();
    }
    m_address->setInitialValue(address);
    // Addresses belong to a customer, so the list stays closed without one, and also while they
    // load. With a customer chosen and the load finished it opens, even if that load failed.
    const bool addressOpen = !f.loadingAddresses && !f.customer.trimmed().isEmpty();
    accountListOpen(m_address, addressOpen, m_onAddress);
    m_addressSpinner->setVisible(f.loadingAddresses);

    // Only a running list load disables the search. Missing filters leave the button enabled, so
    // that pressing it gives the message naming what to fill in.
    m_search->setEnabled(!m_state->loading);
}
