#pragma once

#include "platform/app_export.h"

#include <QString>

// The customer of a printed point-of-sale document.
struct APP_EXPORT PosInvoiceCustomer
{
    QString name;
    QString vat; // empty when none or only the final-consumer id

    QString displayName() const;

    // The name to show: placeholders such as "null" or "Entidade 0" read as no name, and
    // no name with the final-consumer tax id reads "Consumidor final".
    static QString normalizeName(const QString &name, const QString &vat);

    bool operator==(const PosInvoiceCustomer &other) const = default;
};
