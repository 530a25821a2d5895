#pragma once

#include "platform/app_export.h"
#include "pos/models/pos_invoice_payment_part.h"

#include <QList>
#include <QString>

// The payment printed on a point-of-sale document. Paid in parts: the only part's type
// and method, or "X" and "Multiplos" for several, and the sum of the parts.
struct APP_EXPORT PosInvoicePayment
{
    QString paymentType;
    QString method;
    QString paidAmount; // money text
    QString status;     // "Totalmente pago" or "Pagamento parcial"
    QList<PosInvoicePaymentPart> paymentParts; // empty when paid in one go

    bool operator==(const PosInvoicePayment &other) const = default;
};
