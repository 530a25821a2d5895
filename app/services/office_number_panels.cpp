/*
 * Reads and writes the plain numbers and dates of the panels, on the digits of the text and
 * without grouping. Numbers pass through parsePlain and then formatPlain, and a text that does not
 * parse comes back as received. Dates are checked but never rewritten beyond trimming.
 */
#include "services/office_number.h"

#include <QDate>
#include <QRegularExpression>

namespace OfficeNumber {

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
    // Keeps one digit at least: "007" becomes "7" and "000" becomes "0".
    while (value.integer.size() > 1 && value.integer.startsWith(QLatin1Char('0'))) {
        value.integer.remove(0, 1);
    }
    return value;
}

QString formatPlain(const Decimal &value, int decimals)
{
    QString out = format(value, decimals);
    // format groups thousands with U+00A0; removing it leaves "1234,50".
    out.remove(QChar(0x00A0));
    return out;
}

QString panelNumber(const QString &text, int decimals)
{
    // "1.234,5" turns into "1.234.5", which has two points, fails to parse and is returned
    // unchanged.
    QString pointed = text;
    pointed.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<Decimal> value = parsePlain(pointed);
    return value ? formatPlain(*value, decimals) : text;
}

QString panelMoney(const QString &text)
{
    return panelNumber(text, 2);
}

QString panelDecimal(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (!c.isSpace()) {
            out.append(c);
        }
    }
    out.replace(QLatin1Char(','), QLatin1Char('.'));
    // Nothing checks for digits here: "1 234,5" gives "1234.5", but "abc" stays "abc".
    return out.isEmpty() ? QStringLiteral("0") : out;
}

std::optional<QString> panelDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        // Blank is an accepted date and gives an empty string; none means malformed.
        return trimmed;
    }
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!form.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    const QDate date = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
    // The pattern lets 2024-02-30 through; the calendar check refuses it.
    if (!date.isValid() || date.toString(QStringLiteral("yyyy-MM-dd")) != trimmed) {
        return std::nullopt;
    }
    return trimmed;
}

} // namespace OfficeNumber
