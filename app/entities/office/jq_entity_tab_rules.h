#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>
#include <QStringList>

#include <optional>

// The row dialog of a sub-record, without widgets: field labels, which fields may not be
// edited, which must be filled, and the checks run before a save.
namespace JqEntityTabRules {

// The label of a field: its own label, else the name with every "_" shown as a space.
APP_EXPORT QString label(const QString &field);
// The fields a dialog of `title` refuses to save while blank.
APP_EXPORT const QStringList &required(const QString &title);
// Whether `field` is shown but not editable; `openedData` is the "Data" text the dialog was
// opened with (a stored row carries one).
APP_EXPORT bool locked(const QString &field, bool readOnly, const QString &openedData);
// The fields checked as numbers in the price dialog, in checking order.
APP_EXPORT const QStringList &priceNumberFields();

// A price text as it is sent: trimmed, "," read as "."; none unless it reads as a finite
// number in decimal notation (sign, fraction and exponent allowed).
APP_EXPORT std::optional<QString> normalisedNumber(const QString &text);

// Runs the checks of a dialog of `title` over `values` in order: required fields, the price
// numbers (written back normalised up to the first bad one), the two passwords. Returns the
// Portuguese message of the first failure, or none.
APP_EXPORT std::optional<QString> check(const QString &title, Row &values);

} // namespace JqEntityTabRules
