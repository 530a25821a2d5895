#pragma once

#include "platform/app_export.h"

#include <QString>

// One payment of a sale paid in parts. The amount has two decimals; the payment screen
// writes it with a decimal point, readers accept either mark.
struct APP_EXPORT PosInvoicePaymentPart
{
    QString paymentType;
    QString method; // may be empty
    QString amount;

    bool operator==(const PosInvoicePaymentPart &other) const = default;
};
