#pragma once

#include "core/texts/pos_text.h"
#include "platform/app_export.h"
#include "platform/data/row.h"
#include "pos/models/linha_pos.h"
#include "pos/models/pos_entity_search_result.h"
#include "pos/models/pos_invoice_payment_part.h"
#include "pos/models/pos_partial_close_line.h"
#include "pos/sale/payment/classic_payment_request.h"
#include "pos/sale/payment/classic_payment_screen_args.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The payment page's data and rules, without widgets. Every state change emits changed()
// once. Amounts are kept in whole cents; the page's texts use a decimal comma.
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

    static bool isNoPaymentType(const QString &documentType);
    static bool isCreditNoteType(const QString &documentType);
    static QString normalizedType(const QString &code);
    static qint64 moneyCents(const QString &text);
    static QString money(qint64 cents); // the amount field's text: no grouping
    static QString shownMoney(qint64 cents); // a label's text: "1 234,56"
    static QString pointAmount(qint64 cents); // two decimals, decimal point
    QString paymentLabel(const QString &code) const;

    // The terminal's own document type (the first document-type button).
    QString terminalDocumentType() const { return m_terminalType; }
    QString documentType() const { return m_documentType; }
    QString paymentType() const { return m_paymentType; }
    QString amountText() const { return m_amountText; }
    bool freshAmount() const { return m_freshAmount; }
    QString originalDocumentType() const { return m_originalDocumentType; }
    const QList<PosInvoicePaymentPart> &paymentParts() const { return m_paymentParts; }
    const QList<PosPartialCloseLine> &partialLines() const { return m_partialLines; }
    const QList<LinhaPos> &currentLines() const { return m_currentLines; }
    QStringList seriesOptions() const { return m_seriesOptions; }
    bool seriesLoading() const { return m_seriesLoading; }
    const std::optional<PosEntitySearchResult> &customer() const { return m_customer; }
    bool isCreditNote() const { return isCreditNoteType(m_documentType); }
    bool isNoPaymentDocument() const { return isNoPaymentType(m_documentType); }

    qint64 currentTotalCents() const { return m_currentTotal; }
    qint64 payableTotalCents() const;
    // What the discounts take off the ticket's lines before tax, line by line, as the issued
    // document states it beside its subtotal: the same figure on this page and on paper.
    qint64 discountCents() const;
    qint64 paymentPartsTotalCents() const;
    qint64 typedAmountCents() const;
    qint64 remainingAmountCents() const;
    qint64 remainingBeforeTypedCents() const;
    // Cash handed over beyond what is still due: what the cashier gives back (0 when none).
    qint64 changeCents() const;
    // The lines being paid: the chosen ones on a partial close, else the whole ticket.
    QList<LinhaPos> shownLines() const;

    // Text fields; the widgets are their source, so setting one emits nothing.
    QString series() const { return m_series; }
    void setSeries(const QString &text) { m_series = text; }
    QString customerName() const { return m_name; }
    void setCustomerName(const QString &text) { m_name = text; }
    QString customerEmail() const { return m_email; }
    void setCustomerEmail(const QString &text) { m_email = text; }
    QString taxId() const { return m_taxId; }
    void setTaxIdText(const QString &text) { m_taxId = text; }
    QString originalSeries() const { return m_originalSeries; }
    void setOriginalSeries(const QString &text) { m_originalSeries = text; }
    QString originalNumber() const { return m_originalNumber; }
    void setOriginalNumber(const QString &text) { m_originalNumber = text; }
    QString creditReason() const { return m_creditReason; }
    void setCreditReason(const QString &text) { m_creditReason = text; }

    void selectDocumentType(const QString &code);
    // False when `code` is already selected (nothing happens, no series load).
    bool selectPayment(const QString &code);
    void press(const QString &key);
    // The message to show when the typed amount exceeds what remains; nothing once recorded.
    std::optional<QString> addPaymentPart();
    void removePaymentPart(int index);
    void setOriginalDocumentType(const QString &code);

    // A series lookup: start() gives its ticket; a reply or failure counts only for the
    // newest ticket, and a reply only while the type it was asked for is still selected.
    int startSeriesLoad();
    void seriesFailed(int ticket);
    void seriesLoaded(int ticket, const QString &documentType, const Rows &rows);

    // The rules of "Inserir/Fechar" after the customer check, in order.
    FinishOutcome finish();

    // Customer and tax id.
    QString companyCountry() const { return m_country; }
    QString validatedTaxId() const { return m_validatedTaxId; }
    bool validatingTaxId() const { return m_validatingTaxId; }
    bool showCustomerEmail() const;
    // Drops a customer whose tax id no longer matches, and the accepted tax id once changed.
    void taxIdChanged(const QString &text);
    // Whether the tax-id field holds a text not yet accepted.
    bool taxIdNeedsCheck() const;
    bool isFinalConsumerTaxId(const QString &taxId) const;
    void acceptFinalConsumer(const QString &taxId);
    void setValidatingTaxId(bool validating);
    // The lookup's answer for `taxId`: the customer, or none (name and e-mail emptied).
    void acceptCustomerLookup(const QString &taxId, const std::optional<PosEntitySearchResult> &customer);

    // Discount, join and partial selection.
    QString discountPercent() const { return m_discountPercent; }
    void setDiscountPercent(const QString &text) { m_discountPercent = text; }
    QString discountValue() const { return m_discountValue; }
    void setDiscountValue(const QString &text) { m_discountValue = text; }
    struct Discount
    {
        double percent = 0;
        double value = 0;
    };
    // The discount the two fields ask for, or nothing when they may not be applied together.
    std::optional<Discount> discountInput() const;
    bool discountRunning() const { return m_discountRunning; }
    void setDiscountRunning(bool running);
    bool joinRunning() const { return m_joinRunning; }
    void setJoinRunning(bool running);
    bool busy() const { return m_discountRunning || m_joinRunning; }
    // The ticket re-read after a discount or a join; drops parts and the partial selection.
    void adoptTicket(double total, const QList<LinhaPos> &lines, bool resetDiscount);
    void selectPartialLines(const QList<PosPartialCloseLine> &lines);

    // Seller and warehouse: shown, not sent.
    QString chosenSeller() const { return m_chosenSeller; }
    void chooseSeller(const QString &seller);
    QStringList sellers() const { return m_sellers; }
    // Values, duplicates removed, sorted.
    void setSellers(const Rows &rows);
    QString chosenWarehouse() const { return m_chosenWarehouse; }
    void chooseWarehouse(const QString &code);
    // Code and label, in first-seen order.
    const QList<std::pair<QString, QString>> &warehouses() const { return m_warehouses; }
    void setWarehouses(const Rows &rows);

Q_SIGNALS:
    void changed();

private:
    void startCustomer(const ClassicPaymentScreenArgs &args);
    QString requiredText(const QString &key) const;
    std::optional<QString> customerProblem() const;
    std::optional<QString> creditNoteProblem() const;
    PosInvoicePaymentPart partFor(qint64 cents) const;

    PosText m_texts;
    std::optional<PosEntitySearchResult> m_customer;
    QList<PosPartialCloseLine> m_partialLines;
    QList<LinhaPos> m_currentLines;
    QList<PosInvoicePaymentPart> m_paymentParts;
    qint64 m_currentTotal = 0;
    QString m_amountText;
    bool m_freshAmount = true;
    QString m_taxId;
    QString m_name;
    QString m_email;
    QString m_country;
    QString m_validatedTaxId;
    bool m_validatingTaxId = false;
    QString m_discountPercent = QStringLiteral("0");
    QString m_discountValue = QStringLiteral("0");
    bool m_discountRunning = false;
    bool m_joinRunning = false;
    QString m_chosenSeller;
    QStringList m_sellers;
    QString m_chosenWarehouse;
    QList<std::pair<QString, QString>> m_warehouses;
    QString m_terminalType;
    QString m_documentType;
    QString m_paymentType = QStringLiteral("N");
    QString m_originalDocumentType;
    QString m_series = QStringLiteral("A");
    QString m_originalSeries;
    QString m_originalNumber;
    QString m_creditReason;
    QStringList m_seriesOptions;
    bool m_seriesLoading = false;
    int m_seriesRequest = 0;
};
