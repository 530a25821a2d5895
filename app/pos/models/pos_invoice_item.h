#pragma once

#include "platform/app_export.h"

#include <QString>

// One printed line of a point-of-sale document, texts as printed.
struct APP_EXPORT PosInvoiceItem
{
    QString reference;
    QString description; // underscores shown as spaces
    QString quantity;
    QString unitPrice; // money text; empty on a delivery note
    QString vatRate;   // empty on a delivery note
    QString lineTotal; // money text; empty on a delivery note
    QString details;   // underscores shown as spaces
    QString law;       // empty on a delivery note

    bool operator==(const PosInvoiceItem &other) const = default;
};
