#pragma once

#include "core/texts/pos_text.h"
#include "platform/app_export.h"
#include "platform/data/row.h"
#include "pos/sale/payment/classic_payment_screen_args.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace Async {
template <typename T>
class SharedOutcome;
}

class ClassicCanvas;
class ClassicPaymentState;
class ClassicPaymentScreenAmount;
class ClassicPaymentScreenCreditNote;
class ClassicPaymentScreenCustomer;
class ClassicPaymentScreenExtras;
class ClassicButton;
class ClassicPaymentScreenDetails;
class ClassicPaymentScreenSummary;
class ClassicPaymentScreenTypes;

// The payment and close page of the classic point of sale. Pushed on the Navigator; it is
// popped with a ClassicPaymentRequest after a successful "Inserir/Fechar", with none after
// "Voltar". It closes nothing itself: the sale workspace does, with the request.
class APP_EXPORT ClassicPaymentScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ClassicPaymentScreen(ClassicPaymentScreenArgs args, QWidget *parent = nullptr);
    ~ClassicPaymentScreen() override;

    ClassicPaymentState *state() const { return m_state; }
    // The 970 x 600 drawing area every element is placed on.
    ClassicCanvas *canvas() const { return m_canvas; }

    // Rows of a lookup reply: "Table" and "Empresa" elements, also inside XML text held by a
    // leaf element, at most four documents deep.
    static Rows lookupRows(const std::optional<QString> &reply);

private:
    void refresh();
    void chooseDocumentType(const QString &code);
    void choosePayment(const QString &code);
    void showMessage(const QString &text);
    QCoro::Task<void> loadSeries();
    QCoro::Task<void> finish();

    // Customer, discount, join, lookups and partial selection.
    QCoro::Task<bool> validateCustomerVat();
    QCoro::Task<bool> performCustomerVatValidation(QString taxId);
    static QCoro::Task<void> runTaxIdCheck(QPointer<ClassicPaymentScreen> self, QString taxId,
                                          std::shared_ptr<Async::SharedOutcome<bool>> outcome);
    QCoro::Task<void> applyDiscount();
    QCoro::Task<void> joinTables();
    QCoro::Task<void> loadWarehouses();
    QCoro::Task<void> loadSellers();
    QCoro::Task<void> selectPartial();
    QCoro::Task<void> pending(QString label);
    QCoro::Task<void> alert(QString title, QString text);

    ClassicPaymentScreenArgs m_args;
    PosText m_texts;
    ClassicPaymentState *m_state = nullptr;
    ClassicCanvas *m_canvas = nullptr;
    ClassicPaymentScreenTypes *m_types = nullptr;
    ClassicPaymentScreenAmount *m_amount = nullptr;
    ClassicPaymentScreenSummary *m_summary = nullptr;
    ClassicPaymentScreenDetails *m_details = nullptr;
    ClassicPaymentScreenCreditNote *m_creditNote = nullptr;
    ClassicPaymentScreenCustomer *m_customer = nullptr;
    ClassicPaymentScreenExtras *m_extras = nullptr;
    ClassicButton *m_partial = nullptr;
    QWidget *m_busy = nullptr;
    std::shared_ptr<Async::SharedOutcome<bool>> m_taxIdCheck;
};
