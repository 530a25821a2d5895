/*
 * Reads amounts written with either decimal mark and writes them with a decimal comma. One reader,
 * posNumbersDigits, splits a text into sign, whole part and decimals; readAmount makes an exact
 * decimal of them, readCents rounds that to cents, and parseMoney gives a double. Readers
 * returning an optional report unreadable text, while parseMoney and moneyCents turn it into 0.
 * The shown forms are the written ones with thousands grouped.
 */
#include "pos/models/pos_numbers.h"

#include "pos/models/pos_line_charge.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <string>
#include <cmath>

namespace {

// Optional sign, digits with an optional fraction (no exponent): the form every amount is
// brought to before it is read.
const QRegularExpression &posNumbersDecimalPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^([+-]?)(?:([0-9]+)(?:\\.([0-9]*))?|\\.([0-9]+))$"));
    return pattern;
}

// An amount's digits, as written: sign, whole part and decimals.
struct PosAmountDigits
{
    // Held apart from the digits, since the whole part of "-0,50" is zero and could not carry the
    // sign.
    bool negative = false;
    QString whole;
    QString fraction;
};

// The plain, no-break, narrow no-break and thin spaces.
bool posNumbersGroupSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009);
}

// ASCII digits only. Empty text passes, which is what lets "5," and ",5" be read; callers that
// need a digit check for it.
bool posNumbersAllDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// "1.234.567" with `mark` '.': groups of three after a first of one to three digits.
std::optional<QString> posNumbersUngrouped(const QString &whole, QChar mark)
{
    const QStringList groups = whole.split(mark);
    if (groups.size() == 1) {
        return posNumbersAllDigits(whole) ? std::optional<QString>(whole) : std::nullopt;
    }
    // The first group may be short but not empty: "1.234.567" gives "1234567", while ".234.567"
    // and "1234.567.890" are refused.
    const QString &first = groups.first();
    if (first.isEmpty() || first.size() > 3 || !posNumbersAllDigits(first)) {
        return std::nullopt;
    }
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups.at(i).size() != 3 || !posNumbersAllDigits(groups.at(i))) {
            return std::nullopt;
        }
    }
    return groups.join(QString());
}

// Settles which mark is decimal and which groups thousands from their number and order alone,
// without a locale. Anything ambiguous or malformed gives nothing, not a partial value.
std::optional<PosAmountDigits> posNumbersDigits(const QString &text)
{
    QString s = text.trimmed();
    PosAmountDigits out;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        out.negative = s.at(0) == QLatin1Char('-');
        s.remove(0, 1);
    }
    // Spaces group thousands: one kind of grouping at a time.
    const bool spaced = std::any_of(s.cbegin(), s.cend(), posNumbersGroupSpace);
    // All kinds of space become one, so that a single split finds every group.
    if (spaced) {
        for (QChar &c : s) {
            if (posNumbersGroupSpace(c)) {
                c = QLatin1Char(' ');
            }
        }
    }
    const qsizetype commas = s.count(QLatin1Char(','));
    const qsizetype points = s.count(QLatin1Char('.'));
    QChar mark;   // the decimal mark, if any
    QChar group;  // what groups thousands, if anything
    // With both marks, the one furthest right is decimal: "1.234,56" and "1,234.56" both read as
    // 1234.56. The decimal mark may occur once, and spaces may not group as well.
    if (commas > 0 && points > 0) {
        mark = s.lastIndexOf(QLatin1Char(',')) > s.lastIndexOf(QLatin1Char('.')) ? QLatin1Char(',') : QLatin1Char('.');
        group = mark == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        if (s.count(mark) > 1 || spaced) {
            return std::nullopt;
        }
    } else if (commas + points > 0) {
        // A lone mark is always decimal, so "1.234" is one and 234 thousandths. Repeated, it can
        // only group: "1.234.567" is over a million.
        const QChar only = commas > 0 ? QLatin1Char(',') : QLatin1Char('.');
        if (commas + points == 1) {
            mark = only;
        } else if (spaced) {
            return std::nullopt;
        } else {
            group = only;
        }
    }
    if (spaced) {
        group = QLatin1Char(' ');
    }
    // "1 234,5" splits into "1 234" and "5". Without a decimal mark everything is whole part.
    const qsizetype at = mark.isNull() ? -1 : s.indexOf(mark);
    const QString whole = at < 0 ? s : s.left(at);
    out.fraction = at < 0 ? QString() : s.mid(at + 1);
    const std::optional<QString> digits = group.isNull() ? (posNumbersAllDigits(whole) ? std::optional<QString>(whole)
                                                                                      : std::nullopt)
                                                         : posNumbersUngrouped(whole, group);
    // Either side of the mark may be empty but not both, so "," alone is refused.
    if (!digits || !posNumbersAllDigits(out.fraction) || (digits->isEmpty() && out.fraction.isEmpty())) {
        return std::nullopt;
    }
    out.whole = *digits;
    return out;
}

// Expects a decimal point and no grouping, as parseMoney prepares it. A number too large for a
// double is refused rather than returned as infinity.
std::optional<double> posNumbersReadDecimal(const QString &text)
{
    if (!posNumbersDecimalPattern().match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Whole cents have at most 18 digits.
constexpr qint64 posNumbersMaxCents = 999999999999999999;

} // namespace

namespace PosNumbers {

std::optional<ExactDecimal> readAmount(const QString &text)
{
    const std::optional<PosAmountDigits> digits = posNumbersDigits(text);
    if (!digits) {
        return std::nullopt;
    }
    // The digits are joined into one integer and the count of decimals becomes the scale: "12,30"
    // is 1230 with scale 2, with no binary rounding.
    const QString all = digits->whole + digits->fraction;
    mpz_class units;
    if (units.set_str(all.isEmpty() ? std::string("0") : all.toStdString(), 10) != 0) {
        return std::nullopt;
    }
    // Negation in GMP's C++ classes yields an expression, so it is made a number to give both
    // branches one type.
    return ExactDecimal(digits->negative ? mpz_class(-units) : units, int(digits->fraction.size()));
}

std::optional<qint64> readCents(const QString &text)
{
    const std::optional<ExactDecimal> amount = readAmount(text);
    if (!amount) {
        return std::nullopt;
    }
    const mpz_class cents = amount->rounded(2).units();
    static const mpz_class largest(std::to_string(posNumbersMaxCents));
    // Checked before the conversion below, because get_si would silently keep only the low bits of
    // a larger number.
    if (mpz_class(abs(cents)) > largest) {
        return std::nullopt;
    }
    return qint64(cents.get_si());
}

// Unreadable text gives 0, so a caller that must tell it from a true zero needs readAmount or
// readCents.
double parseMoney(const QString &text)
{
    const std::optional<PosAmountDigits> digits = posNumbersDigits(text);
    if (!digits) {
        return 0;
    }
    // Rebuilt in the one form the decimal reader accepts: "-,5" becomes "-0.5" and "1.234,50"
    // becomes "1234.50".
    QString plain = (digits->negative ? QStringLiteral("-") : QString())
                    + (digits->whole.isEmpty() ? QStringLiteral("0") : digits->whole);
    if (!digits->fraction.isEmpty()) {
        plain += QLatin1Char('.') + digits->fraction;
    }
    return posNumbersReadDecimal(plain).value_or(0);
}

QString formatMoney(double value)
{
    return QString::number(value, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString formatQuantity(double value)
{
    QString s = QString::number(value, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(','));
    if (s.contains(QLatin1Char(','))) {
        // Stops at the comma, so 2,500 becomes "2,5" and 10,000 becomes "10" with its own zero
        // kept.
        while (s.endsWith(QLatin1Char('0'))) {
            s.chop(1);
        }
        if (s.endsWith(QLatin1Char(','))) {
            s.chop(1);
        }
    }
    return s;
}

// The general discount applies to what the line's own leaves. An unreadable or empty text counts
// as 0 and leaves the other alone; a figure outside 0 to 100 gives empty text.
QString chargedDiscount(const QString &own, const QString &general)
{
    const double line = parseMoney(own);
    const double ticket = parseMoney(general);
    if (!(line >= 0 && line <= 100 && ticket >= 0 && ticket <= 100)) {
        return QString();
    }
    // In hundredths of a percent, so that 10 and 5 make 14,5 and not 14,499999.
    const double charged = std::round((100.0 - (100.0 - line) * (100.0 - ticket) / 100.0) * 100.0) / 100.0;
    // Empty text stands for no discount, also when the result rounds to zero.
    return charged > 0 ? formatQuantity(charged) : QString();
}

// The unrounded companion of chargedDiscount, with the same limits, for further calculation: 12,5
// and 3,33 give about 15.41375 here but "15,41" there.
QString exactChargedDiscount(const QString &own, const QString &general)
{
    const double line = parseMoney(own);
    const double ticket = parseMoney(general);
    if (!(line >= 0 && line <= 100 && ticket >= 0 && ticket <= 100)) {
        return QString();
    }
    const double charged = PosLineCharge::composedPercent(line, ticket);
    // The fewest digits that read back as the same double, with a decimal point, which parseMoney
    // accepts.
    return charged > 0 ? QString::number(charged, 'g', QLocale::FloatingPointShortest) : QString();
}

// Whole quantities have no decimals and others exactly three: 1.5 gives "1,500", where
// formatQuantity gives "1,5".
QString formatQtd(double value)
{
    const double whole = std::round(value);
    // The tolerance absorbs the residue of double arithmetic: 2.00000001 is written "2".
    if (std::abs(value - whole) < 0.0000001) {
        // Through an integer so that -0 reads 0; beyond its range the digits as they are.
        return std::abs(whole) < 1e15 ? QString::number(static_cast<qint64>(whole)) : QString::number(whole, 'f', 0);
    }
    return QString::number(value, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Text that is unreadable or beyond 18 digits of cents also gives 0.
qint64 moneyCents(const QString &text)
{
    return readCents(text).value_or(0);
}

QString formatCents(qint64 cents)
{
    // The sign is written separately: -5 divided by 100 is 0, which would lose the minus of
    // "-0,05".
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2,%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString pointCents(qint64 cents)
{
    return formatCents(cents).replace(QLatin1Char(','), QLatin1Char('.'));
}

// Expects the output of formatMoney or formatCents: an optional minus, digits and a decimal comma.
QString groupThousands(const QString &amount)
{
    const qsizetype comma = amount.indexOf(QLatin1Char(','));
    const qsizetype end = comma < 0 ? amount.size() : comma;
    const qsizetype start = amount.startsWith(QLatin1Char('-')) ? 1 : 0;
    QString out = amount;
    // Goes from right to left so that an insertion does not shift the places still to come:
    // "1234567,89" gets its spaces at 4, then 1. Stopping above the start keeps "-123,00" from
    // gaining one after the minus.
    for (qsizetype at = end - 3; at > start; at -= 3) {
        out.insert(at, QChar(0x00A0));
    }
    return out;
}

QString shownMoney(double value)
{
    return groupThousands(formatMoney(value));
}

QString shownCents(qint64 cents)
{
    return groupThousands(formatCents(cents));
}

// Blank text and any spelling of zero count, such as "ATCUD:0" or "0,00"; text that is not a
// number, such as a real code, does not.
bool isZeroLike(const QString &text)
{
    QString s = text.toUpper();
    s.remove(QStringLiteral("ATCUD"));
    s.remove(QLatin1Char(':'));
    s = s.trimmed();
    if (s.isEmpty()) {
        return true;
    }
    const std::optional<ExactDecimal> value = readAmount(s);
    return value.has_value() && value->isZero();
}

std::optional<qint64> parseWholeNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    const QString s = text.trimmed();
    // Marks and grouping are refused, so "12,0" is not a whole number here.
    if (!pattern.match(s).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = s.toLongLong(&ok);
    // The pattern sets no length limit, so a number beyond 64 bits is caught here.
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

} // namespace PosNumbers
