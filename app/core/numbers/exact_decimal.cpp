/*
 * Does decimal arithmetic on GMP integers: a value is m_units / 10^m_scale, so 12.50 is 1250 at
 * scale 2. Sums and comparisons first bring both sides to the larger scale through unitsAt, while
 * products multiply the units and add the scales.
 */
#include "core/numbers/exact_decimal.h"

#include "core/numbers/office_number.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {
// The exponent must not be negative: the cast to unsigned would make it enormous.
mpz_class exactPowerOfTen(int exponent)
{
    mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(exponent));
    return power;
}

QString exactDigits(const mpz_class &magnitude)
{
    return QString::fromStdString(magnitude.get_str(10));
}
} // namespace

ExactDecimal::ExactDecimal(mpz_class units, int scale)
    : m_units(std::move(units))
    , m_scale(std::max(scale, 0))
{
}

ExactDecimal ExactDecimal::fromDecimal(const OfficeNumber::Decimal &value)
{
    const QString digits = value.integer + value.fraction;
    // GMP refuses an empty string, hence the "0". Base 10 is explicit so that a leading zero, as
    // in "075" from 0.75, is not taken for octal.
    mpz_class units(digits.isEmpty() ? std::string("0") : digits.toStdString(), 10);
    if (value.negative) {
        units = -units;
    }
    return ExactDecimal(std::move(units), int(value.fraction.size()));
}

OfficeNumber::Decimal ExactDecimal::toDecimal() const
{
    const mpz_class magnitude = ::abs(m_units);
    // Padding to m_scale + 1 digits leaves at least one for the integer part: 5 at scale 2 becomes
    // "005", split into "0" and "05".
    const QString digits = exactDigits(magnitude).rightJustified(m_scale + 1, QLatin1Char('0'));
    OfficeNumber::Decimal out;
    out.negative = sgn(m_units) < 0;
    out.integer = digits.left(digits.size() - m_scale);
    out.fraction = digits.right(m_scale);
    return out;
}

ExactDecimal ExactDecimal::abs() const
{
    return ExactDecimal(::abs(m_units), m_scale);
}

ExactDecimal ExactDecimal::rounded(int places) const
{
    places = std::max(places, 0);
    // Adding decimals is exact, and returning here keeps the exponent below positive.
    if (places >= m_scale) {
        return ExactDecimal(unitsAt(places), places);
    }
    const mpz_class divisor = exactPowerOfTen(m_scale - places);
    const mpz_class magnitude = ::abs(m_units);
    mpz_class quotient;
    mpz_class remainder;
    // Dividing the magnitude makes ties go away from zero for both signs: -2.345 to 2 places is
    // 2345 / 10, quotient 234 and remainder 5; 5 * 2 reaches 10, so 235 and then -2.35.
    mpz_tdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), magnitude.get_mpz_t(), divisor.get_mpz_t());
    if (remainder * 2 >= divisor) {
        ++quotient;
    }
    return ExactDecimal(sgn(m_units) < 0 ? mpz_class(-quotient) : quotient, places);
}

ExactDecimal ExactDecimal::operator-() const
{
    return ExactDecimal(-m_units, m_scale);
}

mpz_class ExactDecimal::unitsAt(int scale) const
{
    return scale == m_scale ? m_units : mpz_class(m_units * exactPowerOfTen(scale - m_scale));
}

ExactDecimal operator+(const ExactDecimal &a, const ExactDecimal &b)
{
    const int scale = std::max(a.m_scale, b.m_scale);
    return ExactDecimal(a.unitsAt(scale) + b.unitsAt(scale), scale);
}

ExactDecimal operator-(const ExactDecimal &a, const ExactDecimal &b)
{
    return a + -b;
}

ExactDecimal operator*(const ExactDecimal &a, const ExactDecimal &b)
{
    return ExactDecimal(a.m_units * b.m_units, a.m_scale + b.m_scale);
}

bool operator==(const ExactDecimal &a, const ExactDecimal &b)
{
    return (a <=> b) == std::strong_ordering::equal;
}

std::strong_ordering operator<=>(const ExactDecimal &a, const ExactDecimal &b)
{
    const int scale = std::max(a.m_scale, b.m_scale);
    // cmp promises only the sign of its result, not -1 or 1.
    const int order = cmp(a.unitsAt(scale), b.unitsAt(scale));
    return order < 0 ? std::strong_ordering::less
                     : order > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}
