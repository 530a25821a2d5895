#pragma once

#include "core/client/quenzor_session.h"
#include "office/finance/debts/receipt_draft.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QDialog>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

#include <gmpxx.h>

class QLabel;
class QProgressBar;
class QPushButton;
class QuenzorService;
class QWidget;
class ReceiptDocumentSection;
class ReceiptPaymentSection;

// What the receipt dialog is opened with: the prepared debts of one entity.
struct APP_EXPORT ReceiptDialogArgs
{
    QuenzorService *service = nullptr;
    QuenzorSession session;
    QString entity;
    QString currency;
    QString kind;
    mpz_class totalCents;
    std::function<QCoro::Task<void>(Row row)> onPrintDocument;
};

// "Processar recebimento": the receipt's type, series, dates and notes, the payments up to its
// total, then the receipt made under one request id, kept until the answer to that id. The back end keeps the prepared debts and the payments; requests carry only fields.
// Closes with true once the receipt shows, and then prints every new document in turn.
class APP_EXPORT ReceiptDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ReceiptDialog(ReceiptDialogArgs args, QWidget *parent = nullptr);

    // Both value lists and the payments recorded so far, read together.
    QCoro::Task<void> load();
    // "Adicionar pagamento": records the payment of the row's fields and reads the list again. A
    // payment sent again after no answer keeps its request id, so it is recorded once.
    QCoro::Task<void> add();
    // Why a payment of `text` is refused when `left` cents remain to pay: not a number, more
    // than two decimals, negative, zero or above what remains; none when it passes.
    static std::optional<QString> amountError(const QString &text, const mpz_class &left);
    // "Processar recebimento": makes the receipt once and confirms it. After no answer it may be
    // pressed again: the receipt goes as first sent, under the same request id.
    QCoro::Task<void> finish();

    const ReceiptDraft &draft() const { return m_draft; }
    void chooseType(const QString &code);
    void chooseSeries(const QString &code);
    void choosePaymentType(const QString &code);
    void chooseAccount(const QString &code);

    ReceiptDocumentSection *documentSection() const { return m_documentSection; }
    ReceiptPaymentSection *paymentSection() const { return m_paymentSection; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *finishButton() const { return m_finish; }
    QString shownError() const;

    // Refused while busy: a request in flight runs to its end. Once a receipt was made or may
    // have been, closes as when one was made, so the debts are read again.
    void reject() override;

private:
    QCoro::Task<Rows> call(QString action, Row fields = Row());
    QCoro::Task<Rows> createdDocuments(Row fields);
    // The record the receipt's writes are kept on: the entity's receipt.
    QString record() const;
    // Sends one new payment under a new request id, kept until its answer.
    QCoro::Task<Rows> sendPayment(Row fields);
    // Sends the receipt's kept writes again as first sent, oldest first; true when the receipt
    // was made by it (the dialog then closes or says so).
    QCoro::Task<bool> resendKept();
    // The receipt the answer names was made: read to show and print it, then closed.
    QCoro::Task<void> receiptMade(Rows answer, QString sentence);
    Row receiptFields() const;
    // Takes a payment list read from the back end; false (and the payments unconfirmed)
    // when one of its amounts does not read.
    bool takePayments(Rows rows);
    void refresh();

    ReceiptDialogArgs m_args;
    ReceiptDraft m_draft;
    ReceiptDocumentSection *m_documentSection = nullptr;
    ReceiptPaymentSection *m_paymentSection = nullptr;
    QLabel *m_error = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_finish = nullptr;
};

// Opens the receipt for the prepared debts over `context`'s window; true when a receipt was made
// or may have been (the debts are then read again).
APP_EXPORT QCoro::Task<bool> showReceiptDialog(QWidget *context, ReceiptDialogArgs args);
