#pragma once

#include "controls/jq_value_list.h"
#include "platform/app_export.h"

#include <QFrame>

class BusySpinner;
class QLabel;
class QPushButton;
class QToolButton;
class ResponsiveFilterRow;
class SearchDateField;
class WorkspaceScreenState;
struct AccountFilters;

// The current account's filters: period and currency, customer and address, "Pesquisar".
// The dates are written into the state as typed; every other choice goes out as a signal,
// and nothing here searches on its own.
class APP_EXPORT CurrentAccountPanel : public QFrame
{
    Q_OBJECT
public:
    // `filters` are its module's, which outlives it.
    CurrentAccountPanel(WorkspaceScreenState *state, AccountFilters *filters, QWidget *parent = nullptr);

    // Follows the state: the three lists, their spinners, dates written back, the buttons.
    void refresh();

    ResponsiveFilterRow *filterRow() const { return m_row; }
    SearchDateField *startField() const { return m_start; }
    SearchDateField *endField() const { return m_end; }
    JqValueList *currencyList() const { return m_currency; }
    JqValueList *customerList() const { return m_customer; }
    JqValueList *addressList() const { return m_address; }
    QToolButton *refreshCustomersButton() const { return m_refreshCustomers; }
    QPushButton *searchButton() const { return m_search; }
    QPushButton *printButton() const { return m_print; }

Q_SIGNALS:
    void datesEdited();
    void currencyChosen(const QString &code);
    void customerChosen(const QString &code);
    void addressChosen(const QString &code);
    void customersRefreshRequested();
    void searchRequested();

private:
    QWidget *periodBlock();
    QWidget *customerBlock();
    QWidget *buttonBlock();

    WorkspaceScreenState *m_state = nullptr;
    AccountFilters *m_filters = nullptr;
    ResponsiveFilterRow *m_row = nullptr;
    QLabel *m_company = nullptr;
    SearchDateField *m_start = nullptr;
    SearchDateField *m_end = nullptr;
    JqValueList *m_currency = nullptr;
    JqValueList *m_customer = nullptr;
    JqValueList *m_address = nullptr;
    JqValueList::OnChanged m_onCurrency;
    JqValueList::OnChanged m_onCustomer;
    JqValueList::OnChanged m_onAddress;
    BusySpinner *m_currencySpinner = nullptr;
    BusySpinner *m_customerSpinner = nullptr;
    BusySpinner *m_addressSpinner = nullptr;
    QToolButton *m_refreshCustomers = nullptr;
    QPushButton *m_search = nullptr;
    QPushButton *m_print = nullptr;
};
