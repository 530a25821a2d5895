#pragma once

#include "controls/jq_value_list.h"
#include "platform/app_export.h"

#include <QFrame>

class QLineEdit;
class QPushButton;
class QTableView;
class ReceiptPaymentModel;
struct ReceiptDraft;

// "Forma de pagamento": the row of one payment (its amount, type, account, bank, numbers and
// "Adicionar pagamento") over the table of the payments recorded so far, at most `rowWidth`
// wide; they scroll sideways only in a room too narrow for the row's texts.
class APP_EXPORT ReceiptPaymentSection : public QFrame
{
    Q_OBJECT
public:
    static constexpr int rowWidth = 1140;

    // `draft` must outlive the section and hold the texts of its fields.
    explicit ReceiptPaymentSection(ReceiptDraft *draft, QWidget *parent = nullptr);

    void refresh();

    QLineEdit *valueField() const { return m_value; }
    JqValueList *paymentTypeList() const { return m_paymentType; }
    JqValueList *accountList() const { return m_account; }
    QLineEdit *bankField() const { return m_bank; }
    QLineEdit *numberField() const { return m_number; }
    QLineEdit *depositField() const { return m_deposit; }
    QPushButton *addButton() const { return m_add; }
    QTableView *table() const { return m_table; }
    ReceiptPaymentModel *model() const { return m_model; }

Q_SIGNALS:
    void paymentTypeChosen(const QString &code);
    void accountChosen(const QString &code);
    void addRequested();

private:
    QWidget *paymentRow();

    ReceiptDraft *m_draft = nullptr;
    JqValueList::OnChanged m_onPaymentType;
    JqValueList::OnChanged m_onAccount;
    QLineEdit *m_value = nullptr;
    JqValueList *m_paymentType = nullptr;
    JqValueList *m_account = nullptr;
    QLineEdit *m_bank = nullptr;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_deposit = nullptr;
    QPushButton *m_add = nullptr;
    QTableView *m_table = nullptr;
    ReceiptPaymentModel *m_model = nullptr;
};
