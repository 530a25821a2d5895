/*
 * Works out the change printed on a document, in whole cents so that sums and comparisons are
 * exact. Cash is recognised by type or by method label, either being enough.
 */
#include "pos/models/pos_invoice.h"

#include "pos/models/pos_numbers.h"

#include <algorithm>

bool PosInvoice::isCash(const QString &paymentType, const QString &method)
{
    const QString type = paymentType.trimmed().toUpper();
    const QString label = method.trimmed().toUpper();
    return type == QLatin1String("N") || type == QLatin1String("NUM") || type == QLatin1String("CASH")
           || type == QLatin1String("DINHEIRO") || label == QLatin1String("DINHEIRO")
           || label == QStringLiteral("NUMERÁRIO") || label == QLatin1String("NUMERARIO")
           || label == QLatin1String("CASH");
}

std::optional<QString> PosInvoice::cashChange() const
{
    if (!payment) {
        return std::nullopt;
    }
    // A text that cannot be read as money counts as 0 here and in the sums below.
    const qint64 totalCents = PosNumbers::moneyCents(total);
    qint64 paid = 0;
    qint64 cash = 0;
    // When there are parts, only they are counted and the payment's own amount is ignored.
    if (payment->paymentParts.isEmpty()) {
        paid = PosNumbers::moneyCents(payment->paidAmount);
        cash = isCash(payment->paymentType, payment->method) ? paid : 0;
    } else {
        for (const PosInvoicePaymentPart &part : payment->paymentParts) {
            const qint64 cents = PosNumbers::moneyCents(part.amount);
            paid += cents;
            if (isCash(part.paymentType, part.method)) {
                cash += cents;
            }
        }
    }
    // Change is capped by the cash paid: for a total of 12,00 with 15,00 by card and 2,00 in cash,
    // 5,00 is over but 2,00 is returned. Without cash there is no change, however much was paid
    // over.
    const qint64 change = paid - totalCents;
    if (change > 0 && cash > 0) {
        return PosNumbers::formatCents(std::min(change, cash));
    }
    return std::nullopt;
}
