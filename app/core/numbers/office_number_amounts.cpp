// The amount readers and writers of the debt receipts, the current account and the document
// editor. Each keeps the reading its screen has always had; all count exactly.
#include "core/numbers/office_number.h"

#include "platform/errors/format_error.h"

#include <QRegularExpression>

#include <algorithm>
#include <string>
#include <utility>

namespace OfficeNumber {

namespace {
const QString kUnreadableDebt = QStringLiteral("Indique um valor numérico válido.");
const QString kUnreadableAccount = QStringLiteral("Valor monetário inválido na conta corrente");

// QChar::isSpace() covers the no-break space but not U+FEFF, the byte order mark, which can arrive
// with pasted text and is therefore named here.
bool isBlankChar(QChar c)
{
    return c.isSpace() || c == QChar(0xFEFF);
}

// Blanks go from the middle too, not just the ends, so "1 234,50" becomes "1234,50" before any
// pattern sees it.
QString withoutBlanks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!isBlankChar(c)) {
            out.append(c);
        }
    }
    return out;
}

// A comma makes itself the decimal mark and every point a thousands separator.
QString commaAsDecimalMark(QString text)
{
    // Without a comma the points stay, so "1.234" is one and a bit while "1.234,56" becomes
    // "1234.56". Every comma is replaced, so "1,2,3" turns into "1.2.3", which the patterns of the
    // debt and account readers refuse.
    if (text.contains(QLatin1Char(','))) {
        text.remove(QLatin1Char('.'));
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    return text;
}

// The explicit base 10 matters: with GMP's default base a leading zero would mean octal, and "010"
// would count as 8. `digits` must not be empty, since mpz_class throws on a string it cannot read.
mpz_class wholeNumber(const QString &digits)
{
    return mpz_class(digits.toStdString(), 10);
}

// Whole part and exactly `decimals` digits of a magnitude counted in 10^-decimals units.
std::pair<QString, QString> splitUnits(const mpz_class &units, int decimals)
{
    // Padding to one digit more than `decimals` leaves at least one digit for the whole part: 5
    // units at 2 decimals become "005", split into "0" and "05". The sign is dropped here, so
    // callers take it from sgn().
    const QString digits = QString::fromStdString(mpz_class(abs(units)).get_str(10))
                               .rightJustified(decimals + 1, QLatin1Char('0'));
    return {digits.left(digits.size() - decimals), digits.right(decimals)};
}
} // namespace

// Rounds half away from zero, because the magnitude is rounded before the sign is applied:
// "-1,005" gives 100, then 101, then -101 cents. Blank text counts as zero; other unreadable text
// throws FormatError.
mpz_class debtCents(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([+-]?)([0-9]+)(?:\\.([0-9]+))?$"));
    const QString plain = commaAsDecimalMark(withoutBlanks(text));
    if (plain.isEmpty()) {
        return 0;
    }
    const QRegularExpressionMatch m = form.match(plain);
    if (!m.hasMatch()) {
        throw FormatError(kUnreadableDebt);
    }
    // Padding to three digits makes fraction[2] valid even with no decimals. Later digits are
    // ignored, as the third alone decides: 0.00499 is still below half a cent.
    const QString fraction = m.captured(3).leftJustified(3, QLatin1Char('0'));
    mpz_class cents = wholeNumber(m.captured(2)) * 100 + wholeNumber(fraction.left(2));
    if (fraction[2] >= QLatin1Char('5')) {
        ++cents;
    }
    return m.captured(1) == QLatin1String("-") ? mpz_class(-cents) : cents;
}

// The sign comes from the count itself, so -5 gives "-0.05" although its whole part is only "0".
QString debtDecimal(const mpz_class &cents)
{
    const auto [whole, fraction] = splitUnits(cents, 2);
    return (sgn(cents) < 0 ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') + fraction;
}

QString debtMoney(const mpz_class &cents)
{
    const auto [whole, fraction] = splitUnits(cents, 2);
    return format(Decimal{sgn(cents) < 0, whole, fraction}, 2);
}

QString debtField(const mpz_class &cents)
{
    const auto [whole, fraction] = splitUnits(cents, 2);
    return editable(Decimal{sgn(cents) < 0, whole, fraction}, 2);
}

// Looks for a nonzero digit instead of converting, so a number of any length is judged without
// overflow. "+007" passes; "000", "-5" and "1.0" do not.
bool isPositiveDocumentNumber(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([+-]?)([0-9]+)$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch() || m.captured(1) == QLatin1String("-")) {
        return false;
    }
    const QString digits = m.captured(2);
    for (QChar c : digits) {
        if (c != QLatin1Char('0')) {
            return true;
        }
    }
    return false;
}

// Unlike debtCents this never rounds: a fifth decimal fails the pattern and throws. "1.234,5"
// gives 12345000.
mpz_class accountTenThousandths(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([+-]?)([0-9]+)(?:\\.([0-9]{1,4}))?$"));
    const QString plain = commaAsDecimalMark(withoutBlanks(text));
    if (plain.isEmpty()) {
        return 0;
    }
    const QRegularExpressionMatch m = form.match(plain);
    if (!m.hasMatch()) {
        throw FormatError(kUnreadableAccount);
    }
    // An absent fraction is captured as empty text and padded to "0000", which also keeps
    // wholeNumber from getting an empty string. "5" becomes "5000", half a unit.
    const mpz_class value = wholeNumber(m.captured(2)) * 10000
        + wholeNumber(m.captured(3).leftJustified(4, QLatin1Char('0')));
    return m.captured(1) == QLatin1String("-") ? mpz_class(-value) : value;
}

QString accountBalanceText(const mpz_class &tenThousandths)
{
    const auto [whole, fraction] = splitUnits(tenThousandths, 4);
    return (sgn(tenThousandths) < 0 ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') + fraction;
}

// No point is dropped as a thousands separator, so "1.234,5" reaches parsePoint as "1.234.5". Text
// that parsePoint refuses gives a default ExactDecimal rather than an error.
ExactDecimal editorNumber(const QString &text)
{
    QString plain = withoutBlanks(text);
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<Decimal> value = parsePoint(plain);
    return value ? ExactDecimal::fromDecimal(*value) : ExactDecimal();
}

// Sign and digits are both taken after rounding, so they describe the same value.
QString editorMoney(const ExactDecimal &value)
{
    const ExactDecimal cents = value.rounded(2);
    const Decimal digits = cents.toDecimal();
    return (digits.negative ? QStringLiteral("-") : QString()) + digits.integer + QLatin1Char(',')
        + digits.fraction;
}

std::optional<ExactDecimal> displayNumber(const QString &text)
{
    QString plain = withoutBlanks(text);
    if (plain.isEmpty()) {
        return std::nullopt;
    }
    const qsizetype comma = plain.lastIndexOf(QLatin1Char(','));
    const qsizetype point = plain.lastIndexOf(QLatin1Char('.'));
    // When both marks occur, the later one is the decimal mark: "1,234.50" and "1.234,50" both
    // become "1234.50". Points without a comma are left alone.
    if (comma >= 0 && point >= 0 && point > comma) {
        plain.remove(QLatin1Char(','));
    } else if (comma >= 0) {
        plain.remove(QLatin1Char('.'));
        // Only the first comma is turned into a point. It is sure to exist, as this branch needs a
        // comma and removes only points.
        plain[plain.indexOf(QLatin1Char(','))] = QLatin1Char('.');
    }
    const std::optional<Decimal> value = parsePoint(plain);
    if (!value) {
        return std::nullopt;
    }
    return ExactDecimal::fromDecimal(*value);
}

QString documentDisplayPositive(const std::optional<ExactDecimal> &value)
{
    if (!value) {
        return QStringLiteral("—");
    }
    Decimal digits = value->abs().rounded(2).toDecimal();
    digits.negative = false;
    return format(digits, 2);
}

// Blank or unreadable text becomes nullopt in displayNumber and so shows as a dash.
QString documentDisplayPositive(const QString &text)
{
    return documentDisplayPositive(displayNumber(text));
}

QString documentDisplaySigned(const std::optional<ExactDecimal> &value)
{
    return value ? format(value->rounded(2).toDecimal(), 2) : QStringLiteral("—");
}

QString documentDisplaySigned(const QString &text)
{
    return documentDisplaySigned(displayNumber(text));
}

// Blank text gives a dash, but unreadable text comes back as it was, untrimmed. A negative
// `decimals` counts as 0.
QString decimalCell(const QString &text, int decimals)
{
    QString pointed = text.trimmed();
    if (pointed.isEmpty()) {
        return QStringLiteral("—");
    }
    pointed.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<Decimal> value = parsePoint(pointed);
    return value ? format(*value, std::max(decimals, 0)) : text;
}

} // namespace OfficeNumber
