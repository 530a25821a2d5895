#pragma once

#include "controls/jq_value_list.h"
#include "platform/app_export.h"

#include <QFrame>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class SearchDateField;
struct DebtReceiptState;

// The debt-receipt view's filter panel: period and list kind beside customer, address and
// currency, the amount to distribute and the receipt's total. Its halves stand side by side
// over 1000 px. Every choice goes out as a signal; the view changes the state and calls refresh.
class APP_EXPORT DebtReceiptFilters : public QFrame
{
    Q_OBJECT
public:
    static constexpr int sideBySideOver = 1000;

    // The date texts are bound to the state's: they must outlive the panel.
    explicit DebtReceiptFilters(DebtReceiptState *state, QWidget *parent = nullptr);

    void refresh();
    bool sideBySide() const { return m_sideBySide; }

    SearchDateField *startField() const { return m_start; }
    SearchDateField *endField() const { return m_end; }
    JqValueList *kindList() const { return m_kind; }
    JqValueList *customerList() const { return m_customer; }
    JqValueList *addressList() const { return m_address; }
    JqValueList *currencyList() const { return m_currency; }
    QLineEdit *distributeField() const { return m_distribute; }
    QLineEdit *totalField() const { return m_total; }
    QPushButton *searchButton() const { return m_search; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *allocateButton() const { return m_allocate; }
    QPushButton *processButton() const { return m_process; }
    QLabel *errorLabel() const { return m_error; }
    QProgressBar *progress() const { return m_progress; }

Q_SIGNALS:
    void datesEdited();
    void kindChosen(const QString &kind);
    void customerChosen(const QString &code);
    void addressChosen(const QString &code);
    void currencyChosen(const QString &code);
    void searchRequested();
    void printRequested();
    void allocateRequested();
    void processRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *leftHalf();
    QWidget *rightHalf();
    void arrange(bool sideBySide);

    DebtReceiptState *m_state = nullptr;
    QBoxLayout *m_halves = nullptr;
    bool m_sideBySide = false;
    QLabel *m_company = nullptr;
    SearchDateField *m_start = nullptr;
    SearchDateField *m_end = nullptr;
    JqValueList *m_kind = nullptr;
    JqValueList *m_customer = nullptr;
    JqValueList *m_address = nullptr;
    JqValueList *m_currency = nullptr;
    QLineEdit *m_distribute = nullptr;
    QLineEdit *m_total = nullptr;
    QPushButton *m_search = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_allocate = nullptr;
    QPushButton *m_process = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_error = nullptr;
    JqValueList::OnChanged m_onKind;
    JqValueList::OnChanged m_onCustomer;
    JqValueList::OnChanged m_onAddress;
    JqValueList::OnChanged m_onCurrency;
};
