#pragma once

#include "platform/app_export.h"
#include "pos/documents/pos_document_language.h"

#include <QString>

#include <optional>

// Labels of a printed point-of-sale document: Portuguese, with the chosen second language
// after " / " where the two differ. The tables are a shipped data file.
class APP_EXPORT PosInvoiceLabels
{
public:
    static inline const QString tablePath = QStringLiteral(":/assets/pos_invoice_labels.json");

    explicit PosInvoiceLabels(PosDocumentLanguage language = PosDocumentLanguage::none);

    PosDocumentLanguage language() const { return m_language; }

    // "IVA / TVA"; the Portuguese text alone when the other is blank or equal ignoring case.
    static QString dual(const QString &portuguese, const std::optional<QString> &other);

    // The second-language text of a label key; absent with no second language.
    std::optional<QString> invoice(const QString &key) const;
    // The title's second line; "" with no second language, other titles unchanged.
    QString documentTitle(const QString &title) const;
    QString paymentStatusValue(const QString &status) const;
    // An article's details as printed: the rounding a line's discount states ("arred.") in both
    // languages.
    QString itemDetails(const QString &details) const;
    bool hasSecondDocumentTitle() const;

    QString date() const;
    QString customerSection() const;
    QString itemsSection() const;
    QString taxSummarySection() const;
    QString price() const;
    QString vat() const;
    QString amount() const;
    QString rate() const;
    QString taxable() const;
    QString subtotal() const;
    QString taxes() const;
    QString paymentSection() const;
    QString paymentMethod() const;
    QString paidAmount() const;
    QString change() const;
    QString paymentStatus() const;
    QString total() const;
    QString grossTotal() const;
    QString discounts() const;
    // The general discount's row, before what the cashier typed ("5 %", "0,50 €").
    QString generalDiscount() const;
    QString document() const;
    QString tableCommand() const;
    QString serviceCharge() const;
    // The mark of a second copy: "2.ª via" with the other language's word.
    QString copyMark() const;
    // "TOTAL" with the other language's total word, its currency cut off.
    QString thermalTotal() const;

private:
    QString label(const char16_t *portuguese, const QString &key) const;
    QString languageCode() const;

    PosDocumentLanguage m_language;
};
