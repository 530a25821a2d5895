#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QString>

// One stored address of a customer.
struct ClassicDeliveryAddress
{
    QString code; // may be empty
    QString address;

    bool operator==(const ClassicDeliveryAddress &) const = default;
};

// The addresses of a "ReadAddress" reply: code and address of each record, those with an
// address, at most 15. Never fails: an unreadable reply gives none.
APP_EXPORT QList<ClassicDeliveryAddress> parseDeliveryAddresses(const QString &responseText);
