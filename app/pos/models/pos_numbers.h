#pragma once

#include "platform/app_export.h"

#include <QString>

#include <optional>

// Every reader and writer of amounts and quantities on the point-of-sale side. Each keeps
// its own rules; they are deliberately not merged.
namespace PosNumbers {

// Money reader: accepts "," or "." as decimal mark; when both occur every "." is a
// thousands separator. Spaces are ignored; anything that does not read gives 0.
APP_EXPORT double parseMoney(const QString &text);

// Plain number of the classic sale workspace: spaces ignored, "," read as ".". A "." that
// stands before the last "," is a thousands separator (1.234,50 is 1234.5); any other
// text with both marks, like anything else that does not read, gives 0.
APP_EXPORT double plainNumber(const QString &text);

// Money writer: two decimals, decimal comma, no thousands separator.
APP_EXPORT QString formatMoney(double value);

// Quantity of a partial close: three decimals at most, trailing zeros dropped.
APP_EXPORT QString formatQuantity(double value);

// The percentage a line is charged off: its own discount and the ticket's general one on top
// (10 and 5 give "14,5"), as the quantity writer writes it; empty when neither takes
// anything off or they do not read as percentages.
APP_EXPORT QString chargedDiscount(const QString &own, const QString &general);
// The same composed without rounding, every digit kept; empty as above.
APP_EXPORT QString exactChargedDiscount(const QString &own, const QString &general);

// Quantity of the ticket panel: whole numbers bare, anything else with three decimals.
APP_EXPORT QString formatQtd(double value);

// Whole cents of an amount text, halves away from zero; 0 when it does not read or needs
// more than 18 digits of cents.
// Read exactly from the decimal digits, so 1,005 is 101 cents, not 100.
APP_EXPORT qint64 moneyCents(const QString &text);

// Cents written with two decimals and a decimal comma.
APP_EXPORT QString formatCents(qint64 cents);

// Cents written with two decimals and a decimal point, as a request sends an amount.
APP_EXPORT QString pointCents(qint64 cents);

// An amount as a screen shows it: the writer's text with its thousands grouped by a no-break
// space ("-1234,56" gives "-1 234,56"). Only for reading: fields and the wire keep the
// ungrouped text.
APP_EXPORT QString groupThousands(const QString &amount);
APP_EXPORT QString shownMoney(double value);
APP_EXPORT QString shownCents(qint64 cents);

// Empty, or the number zero once "ATCUD" and ":" are removed (ATCUD:0, 0,00).
APP_EXPORT bool isZeroLike(const QString &text);

// A trimmed whole number (optional sign, digits); absent when it does not read.
APP_EXPORT std::optional<qint64> parseWholeNumber(const QString &text);

} // namespace PosNumbers
