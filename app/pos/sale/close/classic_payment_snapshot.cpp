/*
 * Builds a text that can be compared to tell whether a ticket changed between two moments. text
 * writes mesa, talao, the total and the lines into one JSON array, using jsonString for strings
 * and number for the total. The lines are sorted, so the same content gives the same text in
 * whatever order the lines arrive.
 */
#include "pos/sale/close/classic_payment_snapshot.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

QString ClassicPaymentSnapshot::number(double value)
{
    char buffer[64];
    // to_chars does not depend on the locale and writes no terminating zero, hence the length
    // taken from result.ptr.
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(u'.')) {
        const qsizetype exponent = text.indexOf(u'e');
        // 5 becomes 5.0 and 1e+22 becomes 1.0e+22, since the decimal must stand before the
        // exponent.
        text.insert(exponent < 0 ? text.size() : exponent, QStringLiteral(".0"));
    }
    return text;
}

QString ClassicPaymentSnapshot::jsonString(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += u'"';
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\b':
            out += QStringLiteral("\\b");
            break;
        case u'\f':
            out += QStringLiteral("\\f");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20) {
                // Four hex digits padded with zeros: the character 0x1 ends in 0001.
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
    }
    out += u'"';
    return out;
}

QString ClassicPaymentSnapshot::text(const QString &mesa, const QString &talao, std::optional<double> total,
                                     const QList<LinhaPos> &lines)
{
    QStringList lineTexts;
    lineTexts.reserve(lines.size());
    for (const LinhaPos &line : lines) {
        lineTexts.append(u'[' + jsonString(line.numeroLinha) + u',' + jsonString(line.referencia) + u','
                         + jsonString(line.quantidade) + u',' + jsonString(line.valor) + u','
                         + jsonString(line.valorLinhaTotal) + u']');
    }
    // QString compares UTF-16 code units.
    std::sort(lineTexts.begin(), lineTexts.end());
    // Each line's array is quoted once more as a JSON string, so its inner quotes appear escaped.
    QStringList quoted;
    for (const QString &line : std::as_const(lineTexts)) {
        quoted.append(jsonString(line));
    }
    // JSON has no NaN or infinity, so such a total is written like a missing one.
    const QString totalText = total && std::isfinite(*total) ? number(*total) : QStringLiteral("null");
    return u'[' + jsonString(mesa) + u',' + jsonString(talao) + u',' + totalText + QStringLiteral(",[") + quoted.join(u',') + QStringLiteral("]]");
}
