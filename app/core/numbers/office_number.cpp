#include "core/numbers/office_number.h"

#include <QRegularExpression>

#include <algorithm>

namespace OfficeNumber {

namespace {

// Adds one to a string of digits.
QString increment(QString digits)
{
    int i = int(digits.size()) - 1;
    while (i >= 0) {
        if (digits[i] == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
            --i;
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
    }
    return QLatin1Char('1') + digits;
}

QString grouped(const QString &digits, const QString &group)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) {
            out.append(group);
        }
        out.append(digits[i]);
    }
    return out;
}
} // namespace

std::optional<Decimal> parsePoint(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    Decimal value;
    value.negative = m.captured(1) == QLatin1String("-");
    value.integer = m.captured(2);
    value.fraction = m.captured(3);
    if (value.integer.isEmpty() && value.fraction.isEmpty()) {
        return std::nullopt;
    }
    while (value.integer.size() > 1 && value.integer.startsWith(QLatin1Char('0'))) {
        value.integer.remove(0, 1);
    }
    if (value.integer.isEmpty()) {
        value.integer = QStringLiteral("0");
    }
    return value;
}

bool isZero(const Decimal &value)
{
    const QString digits = value.integer + value.fraction;
    for (QChar c : digits) {
        if (c != QLatin1Char('0')) {
            return false;
        }
    }
    return true;
}

QLocale userLocale()
{
    // The office's and the service desk's screens are written in Portuguese whatever the
    // session's language, so their amounts are too: "1 234,50" beside "Vendas do mês",
    // never "1,234.50"; nor does a language chosen at the till change them.
    return QLocale(QLocale::Portuguese, QLocale::Portugal);
}

namespace {
QString written(const Decimal &value, int decimals, const QLocale &locale, bool grouping)
{
    decimals = std::max(decimals, 0);
    QString fraction = value.fraction.leftJustified(decimals + 1, QLatin1Char('0'));
    const bool up = fraction[decimals] >= QLatin1Char('5');
    QString digits = value.integer + fraction.left(decimals);
    if (up) {
        digits = increment(digits);
    }
    const QString integer = digits.left(digits.size() - decimals);
    const QString kept = digits.right(decimals);
    Decimal rounded{value.negative, integer.isEmpty() ? QStringLiteral("0") : integer, kept};
    QString out = grouping ? grouped(rounded.integer, locale.groupSeparator()) : rounded.integer;
    if (decimals > 0) {
        out += locale.decimalPoint() + kept;
    }
    if (value.negative && !isZero(rounded)) {
        out.prepend(locale.negativeSign());
    }
    return out;
}
} // namespace

QString format(const Decimal &value, int decimals, const QLocale &locale)
{
    return written(value, decimals, locale, true);
}

QString format(const Decimal &value, int decimals)
{
    return format(value, decimals, userLocale());
}

QString editable(const Decimal &value, int decimals)
{
    return written(value, decimals, userLocale(), false);
}

QString editableText(const QString &text)
{
    // Only a plain number: a grouped one ("1.234,50") stays as it came, for its field to refuse.
    QString pointed = text.trimmed();
    pointed.replace(QLatin1Char(','), QLatin1Char('.'));
    if (pointed.count(QLatin1Char('.')) > 1) {
        return text;
    }
    const std::optional<Decimal> value = parsePoint(pointed);
    return value ? editable(*value, int(value->fraction.size())) : text;
}

QString homeNumber(const QString &text, bool decimals)
{
    const Decimal value = parsePoint(text).value_or(Decimal{false, QStringLiteral("0"), QString()});
    return format(value, decimals ? 2 : 0);
}

QString documentSearchAmount(const QString &text)
{
    QString pointed = text;
    pointed.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<Decimal> value = parsePoint(pointed);
    return value ? format(*value, 2) : text;
}

QString currentAccountAmount(const QString &text)
{
    const std::optional<Decimal> value = parsePoint(text);
    if (!value) {
        return text;
    }
    return isZero(*value) ? QString() : format(*value, 2);
}

std::optional<double> sortValue(const QString &text)
{
    // Read once per row of a sorted column, so checked by hand: an optional sign, digits and
    // at most one decimal point or comma, with a digit somewhere.
    const QStringView trimmed = QStringView(text).trimmed();
    qsizetype at = 0;
    if (at < trimmed.size() && (trimmed[at] == u'+' || trimmed[at] == u'-')) {
        ++at;
    }
    bool digit = false;
    qsizetype mark = -1;
    // The digits as a whole number, while it stays exact in a double.
    quint64 mantissa = 0;
    int digits = 0;
    for (; at < trimmed.size(); ++at) {
        const char16_t c = trimmed[at].unicode();
        if (c >= u'0' && c <= u'9') {
            digit = true;
            if (mantissa > 0 || c != u'0') {
                ++digits;
            }
            mantissa = mantissa * 10 + (c - u'0');
        } else if ((c == u'.' || c == u',') && mark < 0) {
            mark = at;
        } else {
            return std::nullopt;
        }
    }
    if (!digit) {
        return std::nullopt;
    }
    const qsizetype decimals = mark < 0 ? 0 : trimmed.size() - mark - 1;
    if (digits <= 15 && decimals <= 22) {
        // Both exact in a double, so one division rounds as reading the text would.
        static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const double value = double(mantissa) / powers[decimals];
        return trimmed.startsWith(u'-') ? -value : value;
    }
    if (mark < 0 || trimmed[mark] == u'.') {
        return trimmed.toDouble();
    }
    QString pointed = trimmed.toString();
    pointed[mark] = u'.';
    return pointed.toDouble();
}

} // namespace OfficeNumber
