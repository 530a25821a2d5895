#pragma once

#include "core/texts/pos_text.h"
#include "platform/app_export.h"
#include "pos/models/linha_pos.h"
#include "pos/models/pos_invoice_payment_part.h"
#include "pos/models/pos_partial_close_line.h"
#include "pos/sale/payment/classic_payment_customer.h"
#include "pos/sale/payment/classic_payment_document.h"
#include "pos/sale/payment/classic_payment_extras.h"
#include "pos/sale/payment/classic_payment_request.h"
#include "pos/sale/payment/classic_payment_screen_args.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The payment page's data and rules, without widgets: the amounts and payment parts here, the
// document, customer and extras in parts of their own. Every change, a part's too, emits
// changed() once. Amounts are kept in whole cents; the page's texts use a decimal comma.
class APP_EXPORT ClassicPaymentState : public QObject
{
    Q_OBJECT
public:
    // What an "Inserir/Fechar" press ends in once the customer check has passed.
    struct FinishOutcome
    {
        enum class Kind { message, partRecorded, close };
        Kind kind = Kind::message;
        QString message;
        ClassicPaymentRequest request;
    };

    ClassicPaymentState(const ClassicPaymentScreenArgs &args, PosText texts, QObject *parent = nullptr);

    ClassicPaymentDocument &document() { return m_document; }
    const ClassicPaymentDocument &document() const { return m_document; }
    ClassicPaymentCustomer &customer() { return m_customer; }
    const ClassicPaymentCustomer &customer() const { return m_customer; }
    ClassicPaymentExtras &extras() { return m_extras; }
    const ClassicPaymentExtras &extras() const { return m_extras; }

    QString paymentLabel(const QString &code) const;
    QString paymentType() const { return m_paymentType; }
    QString amountText() const { return m_amountText; }
    bool freshAmount() const { return m_freshAmount; }
    const QList<PosInvoicePaymentPart> &paymentParts() const { return m_paymentParts; }
    const QList<PosPartialCloseLine> &partialLines() const { return m_partialLines; }
    const QList<LinhaPos> &currentLines() const { return m_currentLines; }

    qint64 currentTotalCents() const { return m_currentTotal; }
    qint64 payableTotalCents() const;
    // What the discounts take off the ticket's lines before tax, line by line, as the issued
    // document states it beside its subtotal: the same figure on this page and on paper.
    qint64 discountCents() const;
    qint64 paymentPartsTotalCents() const;
    // The typed amount through the point of sale's one reader; 0 when it does not read.
    qint64 typedAmountCents() const;
    // False for a typed text the reader refuses ("12,3,4"): nothing is paid from it.
    bool typedAmountReads() const;
    qint64 remainingAmountCents() const;
    qint64 remainingBeforeTypedCents() const;
    // Cash handed over beyond what is still due: what the cashier gives back (0 when none).
    qint64 changeCents() const;
    // The lines being paid: the chosen ones on a partial close, else the whole ticket.
    QList<LinhaPos> shownLines() const;

    // A new document type also resets the amount, and a document without payment the parts.
    void selectDocumentType(const QString &code);
    // False when `code` is already selected (nothing happens, no series load).
    bool selectPayment(const QString &code);
    void press(const QString &key);
    // The message to show when the typed amount exceeds what remains; nothing once recorded.
    std::optional<QString> addPaymentPart();
    void removePaymentPart(int index);

    // The rules of "Inserir/Fechar" after the customer check, in order.
    FinishOutcome finish();

    // A discount or a join is on its way.
    bool busy() const { return m_extras.discountRunning() || m_extras.joinRunning(); }
    // The ticket re-read after a discount or a join; drops parts and the partial selection.
    void adoptTicket(qint64 totalCents, const QList<LinhaPos> &lines, bool resetDiscount);
    void selectPartialLines(const QList<PosPartialCloseLine> &lines);

Q_SIGNALS:
    void changed();

private:
    PosInvoicePaymentPart partFor(qint64 cents) const;

    PosText m_texts;
    ClassicPaymentDocument m_document;
    ClassicPaymentCustomer m_customer;
    ClassicPaymentExtras m_extras;
    QList<PosPartialCloseLine> m_partialLines;
    QList<LinhaPos> m_currentLines;
    QList<PosInvoicePaymentPart> m_paymentParts;
    qint64 m_currentTotal = 0;
    QString m_amountText;
    bool m_freshAmount = true;
    QString m_paymentType = QStringLiteral("N");
};
