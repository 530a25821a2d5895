#include "pos/models/pos_numbers.h"

#include "pos/models/pos_line_charge.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

// Optional sign, digits with an optional fraction, optional exponent.
const QRegularExpression &posNumbersDecimalPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?)(?:([0-9]+)(?:\\.([0-9]*))?|\\.([0-9]+))(?:[eE]([+-]?[0-9]+))?$"));
    return pattern;
}

QString posNumbersWithoutSpaces(const QString &text)
{
    QString out;
    const QString trimmed = text.trimmed();
    out.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        if (!c.isSpace()) {
            out.append(c);
        }
    }
    return out;
}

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

double parseMoney(const QString &text)
{
    QString s = posNumbersWithoutSpaces(text);
    if (s.isEmpty()) {
        return 0;
    }
    const bool hasComma = s.contains(QLatin1Char(','));
    if (hasComma && s.contains(QLatin1Char('.'))) {
        s.remove(QLatin1Char('.'));
    }
    if (hasComma) {
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    return posNumbersReadDecimal(s).value_or(0);
}

double plainNumber(const QString &text)
{
    QString s = posNumbersWithoutSpaces(text);
    const qsizetype lastComma = s.lastIndexOf(QLatin1Char(','));
    if (lastComma > 0 && s.lastIndexOf(QLatin1Char('.')) >= 0 && s.lastIndexOf(QLatin1Char('.')) < lastComma) {
        s.remove(QLatin1Char('.'));
    }
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return posNumbersReadDecimal(s).value_or(0);
}

QString formatMoney(double value)
{
    return QString::number(value, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString formatQuantity(double value)
{
    QString s = QString::number(value, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(','));
    if (s.contains(QLatin1Char(','))) {
        while (s.endsWith(QLatin1Char('0'))) {
            s.chop(1);
        }
        if (s.endsWith(QLatin1Char(','))) {
            s.chop(1);
        }
    }
    return s;
}

QString chargedDiscount(const QString &own, const QString &general)
{
    const double line = parseMoney(own);
    const double ticket = parseMoney(general);
    if (!(line >= 0 && line <= 100 && ticket >= 0 && ticket <= 100)) {
        return QString();
    }
    // In hundredths of a percent, so that 10 and 5 make 14,5 and not 14,499999.
    const double charged = std::round((100.0 - (100.0 - line) * (100.0 - ticket) / 100.0) * 100.0) / 100.0;
    return charged > 0 ? formatQuantity(charged) : QString();
}

QString exactChargedDiscount(const QString &own, const QString &general)
{
    const double line = parseMoney(own);
    const double ticket = parseMoney(general);
    if (!(line >= 0 && line <= 100 && ticket >= 0 && ticket <= 100)) {
        return QString();
    }
    const double charged = PosLineCharge::composedPercent(line, ticket);
    return charged > 0 ? QString::number(charged, 'g', QLocale::FloatingPointShortest) : QString();
}

QString formatQtd(double value)
{
    const double whole = std::round(value);
    if (std::abs(value - whole) < 0.0000001) {
        // Through an integer so that -0 reads 0; beyond its range the digits as they are.
        return std::abs(whole) < 1e15 ? QString::number(static_cast<qint64>(whole)) : QString::number(whole, 'f', 0);
    }
    return QString::number(value, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(','));
}

qint64 moneyCents(const QString &text)
{
    QString s = posNumbersWithoutSpaces(text);
    if (s.contains(QLatin1Char(',')) && s.contains(QLatin1Char('.'))) {
        s.remove(QLatin1Char('.'));
    }
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    const auto match = posNumbersDecimalPattern().match(s);
    if (!match.hasMatch()) {
        return 0;
    }
    const bool negative = match.captured(1) == QLatin1String("-");
    const QString fraction = match.captured(3) + match.captured(4);
    QString digits = match.captured(2) + fraction;
    qsizetype lead = 0;
    while (lead < digits.size() && digits.at(lead) == QLatin1Char('0')) {
        ++lead;
    }
    digits = digits.mid(lead);
    if (digits.isEmpty()) {
        return 0;
    }
    bool expOk = true;
    const qint64 exponent = match.captured(5).isEmpty() ? 0 : match.captured(5).toLongLong(&expOk);
    if (!expOk || exponent > 100 || exponent < -100) {
        return 0; // out of any amount's range, or far below a cent
    }
    // cents = digits x 10^shift
    const qint64 shift = 2 + exponent - fraction.size();
    qint64 cents = 0;
    if (shift >= 0) {
        if (digits.size() + shift > 18) {
            return 0; // does not fit in whole cents
        }
        cents = (digits + QString(shift, QLatin1Char('0'))).toLongLong();
    } else {
        const qsizetype keep = digits.size() + shift;
        if (keep < 0) {
            return 0;
        }
        if (keep > 18) {
            return 0;
        }
        cents = keep == 0 ? 0 : digits.left(keep).toLongLong();
        if (digits.at(keep) >= QLatin1Char('5')) {
            ++cents; // halves away from zero: the sign is applied after
        }
        if (cents > posNumbersMaxCents) {
            return 0; // rounding carried it to 19 digits: out of range, like any longer amount
        }
    }
    return negative ? -cents : cents;
}

QString formatCents(qint64 cents)
{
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

QString groupThousands(const QString &amount)
{
    const qsizetype comma = amount.indexOf(QLatin1Char(','));
    const qsizetype end = comma < 0 ? amount.size() : comma;
    const qsizetype start = amount.startsWith(QLatin1Char('-')) ? 1 : 0;
    QString out = amount;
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

bool isZeroLike(const QString &text)
{
    QString s = text.toUpper();
    s.remove(QStringLiteral("ATCUD"));
    s.remove(QLatin1Char(':'));
    s = s.trimmed();
    if (s.isEmpty()) {
        return true;
    }
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    const auto value = posNumbersReadDecimal(s);
    return value.has_value() && *value == 0;
}

std::optional<qint64> parseWholeNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    const QString s = text.trimmed();
    if (!pattern.match(s).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = s.toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

} // namespace PosNumbers
