#pragma once

#include "platform/app_export.h"

#include <gmpxx.h>

#include <compare>

namespace OfficeNumber {
struct Decimal;
}

// A decimal number held exactly: an integer of any size and how many of its digits are
// decimals. Sums and products never round; only rounded() does, half away from zero, so an
// amount that sits exactly on a tie rounds the way a person would.
class APP_EXPORT ExactDecimal
{
public:
    ExactDecimal() = default;
    // units / 10^scale; a negative scale counts as 0.
    ExactDecimal(mpz_class units, int scale);

    static ExactDecimal fromDecimal(const OfficeNumber::Decimal &value);
    // Digits as written: `scale` decimals, never "-" on zero.
    OfficeNumber::Decimal toDecimal() const;

    const mpz_class &units() const { return m_units; }
    int scale() const { return m_scale; }
    int sign() const { return sgn(m_units); }
    bool isZero() const { return sgn(m_units) == 0; }

    ExactDecimal abs() const;
    // Exactly `places` decimals, half away from zero (also when adding decimals).
    ExactDecimal rounded(int places) const;

    ExactDecimal operator-() const;
    friend APP_EXPORT ExactDecimal operator+(const ExactDecimal &a, const ExactDecimal &b);
    friend APP_EXPORT ExactDecimal operator-(const ExactDecimal &a, const ExactDecimal &b);
    friend APP_EXPORT ExactDecimal operator*(const ExactDecimal &a, const ExactDecimal &b);
    // By value: 1.5 equals 1.50.
    friend APP_EXPORT bool operator==(const ExactDecimal &a, const ExactDecimal &b);
    friend APP_EXPORT std::strong_ordering operator<=>(const ExactDecimal &a, const ExactDecimal &b);

private:
    // The same value with `scale` decimals; `scale` is not below m_scale.
    mpz_class unitsAt(int scale) const;

    mpz_class m_units;
    int m_scale = 0;
};
