#pragma once

#include "platform/app_export.h"

#include <QString>

// One printed tax line of a point-of-sale document.
struct APP_EXPORT PosInvoiceTaxSummary
{
    QString rate;
    QString law; // may be empty
    QString taxableBase; // money text
    QString taxAmount;   // money text

    bool operator==(const PosInvoiceTaxSummary &other) const = default;
};
