/*
 * Makes the two texts a history entry is listed by: its reference and its customer. Each falls
 * through from the most telling value to the vaguest, on trimmed copies, so blank fields count as
 * missing.
 */
#include "pos/models/pos_history_document.h"

#include "pos/models/pos_invoice_customer.h"

QString PosHistoryDocument::displayNumber(const Words &words) const
{
    const auto ticketed = [&words](const QString &ticketNumber) {
        return words.ticket.isEmpty() ? ticketNumber : words.ticket + QLatin1Char(' ') + ticketNumber;
    };
    const QString type = documentType.trimmed();
    const QString seriesText = series.trimmed();
    const QString numberText = number.trimmed();
    const QString ticketText = ticket.trimmed();
    const QString unique = uniqueId.trimmed();

    // A reference lacking its series or its number gives way to the unique id, even when a type
    // and the other half are known.
    if ((seriesText.isEmpty() || numberText.isEmpty()) && !unique.isEmpty()) {
        return unique;
    }
    // With no series, number or unique id, the type is joined to the ticket: "FS" and "45" give
    // "FS Talão 45".
    if (seriesText.isEmpty() && numberText.isEmpty() && !type.isEmpty()) {
        return ticketText.isEmpty() ? type : type + QLatin1Char(' ') + ticketed(ticketText);
    }
    // The slash appears only between two present halves; "A" without a number stays "A".
    if (!seriesText.isEmpty() || !numberText.isEmpty()) {
        QString reference = seriesText.isEmpty() ? numberText
                            : numberText.isEmpty() ? seriesText
                                                   : seriesText + QLatin1Char('/') + numberText;
        return type.isEmpty() ? reference : type + QLatin1Char(' ') + reference;
    }
    return ticketText.isEmpty() ? words.document : ticketed(ticketText);
}

QString PosHistoryDocument::displayCustomer() const
{
    const QString name = PosInvoiceCustomer::normalizeName(customerName, customerVat);
    if (!name.isEmpty()) {
        return name;
    }
    const QString vat = customerVat.trimmed();
    const QString lower = vat.toLower();
    // The back end may write a missing tax id as a word or "0"; those must not be shown as a
    // customer.
    if (vat.isEmpty() || lower == QLatin1String("none") || lower == QLatin1String("null") || vat == QLatin1String("0")) {
        return QStringLiteral("Consumidor final");
    }
    return vat;
}
