#pragma once

#include "platform/app_export.h"

#include <QString>

#include <optional>

// The internal id of a point-of-sale document as the back end expects it.
class APP_EXPORT PosDocumentReference
{
public:
    // Digits only and greater than zero: the number without leading zeros (any length).
    // Anything else: nothing.
    static std::optional<QString> normalizeInternalId(const QString &text);
    // The caller's id when it is a valid one, else the back end's.
    static std::optional<QString> resolveInternalId(const std::optional<QString> &fiscalId,
                                                    const QString &explicitId);
};
