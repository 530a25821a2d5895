/*
 * Turns the text of panel and movement cells into display text. Panel numbers stay strings of
 * digits from parsePlain to format, so no binary rounding touches them, while movement numbers
 * pass through a double between movementNumber and movementAmount. The display functions hand back
 * text they cannot read unchanged, whereas the readers and panelDate answer nullopt and leave the
 * choice to the caller.
 */
#include "core/numbers/office_number.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

namespace OfficeNumber {

// Takes the text as it stands: blanks, commas and a missing whole part (".5") are refused.
// "007.50" gives "7" and "50", the fraction keeping its zeros.
std::optional<Decimal> parsePlain(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([+-]?)([0-9]+)(?:\\.([0-9]+))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    Decimal value;
    value.negative = m.captured(1) == QLatin1String("-");
    value.integer = m.captured(2);
    value.fraction = m.captured(3);
    // Stops at one digit, so "000" still leaves "0".
    while (value.integer.size() > 1 && value.integer.startsWith(QLatin1Char('0'))) {
        value.integer.remove(0, 1);
    }
    return value;
}

QString formatPlain(const Decimal &value, int decimals)
{
    return editable(value, decimals);
}

// The comma is simply another point here, so "1.234,5" turns into "1.234.5", fails in parsePlain
// and is shown as typed.
QString panelNumber(const QString &text, int decimals)
{
    QString pointed = text;
    pointed.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<Decimal> value = parsePlain(pointed);
    return value ? format(*value, decimals) : text;
}

QString panelMoney(const QString &text)
{
    return panelNumber(text, 2);
}

// Changes blanks and commas only and checks nothing, so letters pass through. Blank text becomes
// "0".
QString panelDecimal(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (!c.isSpace()) {
            out.append(c);
        }
    }
    out.replace(QLatin1Char(','), QLatin1Char('.'));
    return out.isEmpty() ? QStringLiteral("0") : out;
}

// Blank text is an accepted answer, returned as an empty string; nullopt means a date that cannot
// be read.
std::optional<QString> panelDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return trimmed;
    }
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!form.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    // The pattern checks only the shape and would admit "2023-02-30", which QDate finds invalid.
    const QDate date = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid() || date.toString(QStringLiteral("yyyy-MM-dd")) != trimmed) {
        return std::nullopt;
    }
    return trimmed;
}

QString industryNumber(const QString &text, const QString &field)
{
    return panelNumber(text, field == u"Quantidade" ? 3 : 2);
}

std::optional<double> movementNumber(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace()) {
            plain.append(c);
        }
    }
    // With a comma, "1.234,5" reads as 1234.5; without one, "1.234" keeps its point and reads as
    // 1.234.
    if (plain.contains(QLatin1Char(','))) {
        plain.remove(QLatin1Char('.'));
        plain.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    // Plain decimals only: no exponent, no "inf" or "nan", which toDouble would take.
    static const QRegularExpression form(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    if (!form.match(plain).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // Refuses a run of digits too large for a double.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString movementAmount(double value, const QLocale &locale)
{
    QLocale marks = locale;
    marks.setNumberOptions(QLocale::DefaultNumberOptions);
    // Grouped as every other office amount, from the first thousand ("1 234,5"), where the
    // toolkit's Portuguese would leave four digits ungrouped.
    const std::optional<Decimal> decimal = parsePoint(QString::number(value, 'f', 3));
    QString out = decimal ? format(*decimal, 3, marks) : marks.toString(value, 'f', 3);
    const QString point = marks.decimalPoint();
    const qsizetype at = out.lastIndexOf(point);
    if (at >= 0) {
        // Trims zeros back to the decimal mark and no further: "1,500" becomes "1,5", and "2,000"
        // loses the mark as well. Zeros of the whole part are never reached.
        qsizetype end = out.size();
        while (end > at + point.size() && out.at(end - 1) == marks.zeroDigit().at(0)) {
            --end;
        }
        if (end == at + point.size()) {
            end = at;
        }
        out.truncate(end);
    }
    // -0.0001 rounds to nothing: no "-0".
    const QString minusZero = marks.negativeSign() + marks.zeroDigit();
    if (out == minusZero) {
        out = marks.zeroDigit();
    }
    return out;
}

// A numeric cell that cannot be read falls through to the date test, then to the raw text.
QString movementCell(const QString &value, bool numeric, bool date, const QLocale &locale)
{
    if (numeric) {
        if (const std::optional<double> number = movementNumber(value)) {
            return movementAmount(*number, locale);
        }
    }
    if (date) {
        // The pattern is open at the end, so "2024-05-01T10:20:30.000" gives "2024-05-01
        // 10:20:30". A time without seconds is dropped, leaving the date.
        static const QRegularExpression form(
            QStringLiteral("^([0-9]{4}-[0-9]{2}-[0-9]{2})(?:[T ]([0-9]{2}:[0-9]{2}:[0-9]{2}))?"));
        const QRegularExpressionMatch m = form.match(value);
        if (m.hasMatch()) {
            return m.hasCaptured(2) ? m.captured(1) + u' ' + m.captured(2) : m.captured(1);
        }
    }
    return value;
}

} // namespace OfficeNumber
