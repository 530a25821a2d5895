#pragma once

#include "core/numbers/exact_decimal.h"
#include "platform/app_export.h"

#include <QString>

#include <optional>

// Every reader and writer of amounts and quantities on the point-of-sale side. Every amount
// or quantity read from text goes through readAmount, so that no two screens read one text
// differently.
namespace PosNumbers {

// The point of sale's one reader of an amount, price, quantity or percentage, exactly as
// written: an optional sign, digits grouped or not, and a decimal mark. "," and "." both
// serve as the decimal mark; when both occur the last one is the mark and the other groups
// thousands ("1.234,50", "1,234.50"); a mark that occurs more than once groups thousands
// ("1.234.567"). Spaces (also no-break and narrow no-break) group thousands too. Groups after
// the first have three digits. Absent for a blank, an exponent, "nan", letters or anything
// else it cannot read whole: a caller decides what unreadable means, never a silent 0.
APP_EXPORT std::optional<ExactDecimal> readAmount(const QString &text);
// readAmount in whole cents, halves away from zero (1,005 is 101); absent when it does not
// read or needs more than 18 digits of cents.
APP_EXPORT std::optional<qint64> readCents(const QString &text);

// readAmount as a number, 0 when it does not read: for quantities and percentages, and
// for figures only compared or shown.
APP_EXPORT double parseMoney(const QString &text);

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

// readCents, 0 when it does not read: for the back end's figures, where a missing amount
// counts as none.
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
