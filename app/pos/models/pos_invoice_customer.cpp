/*
 * Chooses the customer name to show. Real names pass through trimmed, placeholders are dropped,
 * and the final consumer is written one way.
 */
#include "pos/models/pos_invoice_customer.h"

QString PosInvoiceCustomer::displayName() const
{
    return normalizeName(name, vat);
}

QString PosInvoiceCustomer::normalizeName(const QString &name, const QString &vat)
{
    const QString trimmed = name.trimmed();
    const QString lower = trimmed.toLower();
    // Tested first so that any casing, or a closing full stop, comes out in the same spelling.
    if (lower == QLatin1String("consumidor final") || lower == QLatin1String("consumidor final.")) {
        return QStringLiteral("Consumidor final");
    }
    if (!trimmed.isEmpty() && lower != QLatin1String("none") && lower != QLatin1String("null")
        && lower != QLatin1String("0") && lower != QLatin1String("entidade 0") && lower != QLatin1String("cliente 0")) {
        return trimmed;
    }
    // Only the digits count, so "PT 999 999 990" is recognised as the final-consumer id as well.
    QString digits;
    for (const QChar c : vat) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
        }
    }
    return digits == QLatin1String("999999990") ? QStringLiteral("Consumidor final") : QString();
}
