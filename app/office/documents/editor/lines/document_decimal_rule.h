#pragma once

#include "platform/app_export.h"

#include <QString>

#include <optional>

// How a typed amount of a document line is checked: at most `wholeDigits` digits before the
// decimal mark and `decimals` after it, and what else it must be.
struct APP_EXPORT DocumentDecimalRule
{
    int decimals = 0;
    int wholeDigits = 0;
    bool required = false;
    bool nonZero = false;
    bool percentage = false;
    bool nonNegative = false;

    // The rules of a line's quantity, price and discount. A return is a credit note of
    // positive quantities, so no line takes a negative quantity or price.
    static DocumentDecimalRule quantity() { return {3, 7, true, true, false, true}; }
    static DocumentDecimalRule price() { return {4, 10, true, false, false, true}; }
    static DocumentDecimalRule discount() { return {2, 3, false, false, true, true}; }
};

// The message for `value` under `rule`, or none when it passes. A "," counts as the decimal
// mark; a digit is needed on both sides of it; zero and the 0..100 range are compared on the
// digits as typed, never through a binary fraction.
APP_EXPORT std::optional<QString> documentDecimalError(const std::optional<QString> &value, const DocumentDecimalRule &rule);
