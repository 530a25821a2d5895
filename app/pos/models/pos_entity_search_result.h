#pragma once

#include "platform/app_export.h"

#include <QString>

// The customer chosen for a sale.
struct APP_EXPORT PosEntitySearchResult
{
    QString code;
    QString name;
    QString taxId;
    QString email; // may be empty

    bool operator==(const PosEntitySearchResult &other) const = default;
};
