#pragma once

#include "platform/app_export.h"

#include <QString>

#include <optional>

// Which document types need a real customer or a tax id, and what counts as one.
// Document types are compared trimmed and upper-cased.
class APP_EXPORT CustomerDocumentPolicy
{
public:
    // Entity code of the generic customer.
    static constexpr qint64 genericCustomer = 99999990;

    // A whole number of at least 1 that is not the generic customer.
    static bool hasCustomer(const std::optional<QString> &entityCode);
    static bool requiresCustomer(const QString &documentType);
    static bool requiresTaxId(const QString &documentType);
    // Not empty and not a generic tax id, once spaces, ".", "-" and "/" are removed.
    static bool hasTaxId(const QString &taxId);
    static bool canIssue(const QString &documentType, const QString &taxId);
};
