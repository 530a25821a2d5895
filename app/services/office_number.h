#pragma once

#include "platform/app_export.h"

#include <QString>

#include <optional>

// Numbers of the office screens in the Portuguese form: decimal comma, thousands grouped
// with a no-break space, half away from zero. Worked on the decimal digits of the text, so
// nothing is lost to binary fractions. Each screen's way of reading a value is its own function.
namespace OfficeNumber {

struct APP_EXPORT Decimal
{
    bool negative = false;
    QString integer;  // digits, at least one
    QString fraction; // digits, maybe none
};

// "-12", "3.5", ".5", "+7." after trimming; anything else is none.
APP_EXPORT std::optional<Decimal> parsePoint(const QString &text);
APP_EXPORT bool isZero(const Decimal &value);
// "#,##0.00" when `decimals` is 2, "#,##0" when 0.
APP_EXPORT QString format(const Decimal &value, int decimals);

// Home dashboard: a text that is not a number counts as 0.
APP_EXPORT QString homeNumber(const QString &text, bool decimals);
// Document search amounts: a decimal comma reads like a point; other texts stay as received.
APP_EXPORT QString documentSearchAmount(const QString &text);
// Current account amounts: zero shows nothing; texts that are not numbers stay as received.
APP_EXPORT QString currentAccountAmount(const QString &text);
// A value for sorting a numeric column; none when the text is not a number.
APP_EXPORT std::optional<double> sortValue(const QString &text);

} // namespace OfficeNumber
