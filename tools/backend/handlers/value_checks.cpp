/*
 * Refuses bad values by throwing a HandlerError with a Portuguese sentence that a clerk can read.
 * The parsing itself is left to FieldRules; the functions here pick the rule, turn a failed
 * reading into words and add checks such as bounds, date order and the tax id's check digit. Empty
 * numbers, percentages, dates and tax ids pass, so a required field has to be checked by the
 * caller.
 */
#include "value_checks.h"

#include "handler_context.h"
#include "field_rule_words.h"
#include "platform/field_rules.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace {
const QString valueRefusedCode = QStringLiteral("Erro_Valor");

[[noreturn]] void valueRefused(const QString &text)
{
    throw HandlerError(valueRefusedCode, text);
}

// The field rule's sentence, in the back end's words: the field first.
QString valueReason(const QString &label, const QString &text, const QString &sentence)
{
    return QStringLiteral("%1: \"%2\" não é aceite. %3").arg(label, quotedValue(text), sentence);
}

// `text` read exactly, any sign and decimals; refused when it is not a number at all.
QString valueExact(const QString &label, const QString &text)
{
    const FieldRules::Checked read = FieldRules::number(text, FieldRules::NumberRule{QString(), QString(), -1, false});
    if (!read.ok()) {
        valueRefused(QStringLiteral("%1: \"%2\" não é um número.").arg(label, quotedValue(text)));
    }
    return read.value;
}
} // namespace

// Reads the value twice: first exactly, to compare it with the bounds and name the one it breaks,
// then under the limit of decimals, which gives the text returned.
QString ValueChecks::number(const QString &label, const QString &value, const Range &range)
{
    if (value.trimmed().isEmpty()) {
        return QString();
    }
    const QString exact = valueExact(label, value);
    // Bounds are compared as decimal text, without passing through a double, and a value equal to
    // a bound passes. A minimum of zero gets the plainer sentence about negatives.
    if (!range.minimum.isEmpty() && FieldRules::compareDecimal(exact, range.minimum) < 0) {
        valueRefused(FieldRules::compareDecimal(range.minimum, QStringLiteral("0")) == 0
                         ? QStringLiteral("%1 não pode ser negativo.").arg(label)
                         : QStringLiteral("%1 não pode ser inferior a %2.").arg(label, range.minimum));
    }
    if (!range.maximum.isEmpty() && FieldRules::compareDecimal(exact, range.maximum) > 0) {
        valueRefused(QStringLiteral("%1 não pode ser superior a %2.").arg(label, range.maximum));
    }
    FieldRules::NumberRule rule;
    // The bounds are settled by now. Clearing the minimum keeps the rule from refusing a negative
    // number that the range allows, such as a coordinate of -8.6.
    rule.minimum.clear();
    rule.decimals = range.decimals;
    const FieldRules::Checked read = FieldRules::number(value, rule);
    if (!read.ok()) {
        valueRefused(valueReason(label, value, fieldRuleWords(read)));
    }
    return read.value;
}

void ValueChecks::percentage(const QString &label, const QString &value, int decimals)
{
    if (value.trimmed().isEmpty()) {
        return;
    }
    const FieldRules::Checked read = FieldRules::percentage(value, decimals);
    if (read.ok()) {
        return;
    }
    // The value is already refused; what follows finds the reason to give. Text that is no number
    // throws here, 150 gets the 0 to 100 sentence, and a number inside that range falls through to
    // the rule's own words.
    const QString exact = valueExact(label, value);
    if (FieldRules::compareDecimal(exact, QStringLiteral("0")) < 0
        || FieldRules::compareDecimal(exact, QStringLiteral("100")) > 0) {
        valueRefused(QStringLiteral("%1 vai de 0 a 100 %.").arg(label));
    }
    valueRefused(valueReason(label, value, fieldRuleWords(read)));
}

std::optional<QDate> ValueChecks::strictDate(const QString &value)
{
    const FieldRules::Checked read = FieldRules::isoDate(value);
    // Empty text may read as valid under the rule, but it holds no date, so it gives nullopt too.
    if (!read.ok() || read.value.isEmpty()) {
        return std::nullopt;
    }
    return QDate::fromString(read.value.left(10), Qt::ISODate);
}

void ValueChecks::date(const QString &label, const QString &value)
{
    if (value.trimmed().isEmpty()) {
        return;
    }
    if (!strictDate(value)) {
        valueRefused(QStringLiteral("%1: a data \"%2\" não existe.").arg(label, value.trimmed()));
    }
}

// Each date is checked first, so a malformed one is refused under its own label. The order is
// compared when both are present: an open end passes, and so do equal dates.
void ValueChecks::dateOrder(const QString &endLabel, const QString &end, const QString &startLabel, const QString &start)
{
    date(endLabel, end);
    date(startLabel, start);
    const std::optional<QDate> to = strictDate(end);
    const std::optional<QDate> from = strictDate(start);
    if (to && from && *to < *from) {
        valueRefused(QStringLiteral("%1 não pode ser anterior a %2.").arg(endLabel, startLabel));
    }
}

void ValueChecks::taxId(const QString &value, const QString &country)
{
    QString id = value.trimmed().toUpper();
    // Common separators are dropped, so "PT 123.456.789" becomes "PT123456789", and the country
    // prefix comes off below to leave "123456789".
    id.remove(QRegularExpression(QStringLiteral("[\\s.\\-/]")));
    if (id.isEmpty()) {
        return;
    }
    const QString code = country.trimmed().isEmpty() ? QStringLiteral("PT") : country.trimmed().toUpper();
    if (id.size() > 2 && id.startsWith(code) && !id.at(0).isDigit()) {
        id.remove(0, 2);
    }
    // Outside Portugal just the shape is checked, 2 to 20 letters or digits, with no check digit.
    if (code != u"PT") {
        static const QRegularExpression other(QStringLiteral("^[A-Z0-9]{2,20}$"));
        if (!other.match(id).hasMatch()) {
            valueRefused(QStringLiteral("O número de contribuinte \"%1\" não é válido.").arg(value.trimmed()));
        }
        return;
    }
    // Nine digits, not starting with 0, and a leading 4 must be followed by 5. The size is tested
    // first because the later tests index into the text.
    bool valid = id.size() == 9 && std::all_of(id.begin(), id.end(), [](QChar c) { return c.isDigit(); })
        && id.at(0) != u'0' && !(id.at(0) == u'4' && id.at(1) != u'5');
    if (valid) {
        int sum = 0;
        for (int i = 0; i < 8; ++i) {
            // Weights run from 9 down to 2 over the first eight digits; 12345678 gives
            // 9+16+21+24+25+24+21+16 = 156.
            sum += id.at(i).digitValue() * (9 - i);
        }
        // 156 leaves 2 over 11, so the check digit is 9 and 123456789 passes. Remainders 0 and 1
        // give 11 and 10, which do not fit one digit and count as 0.
        const int check = 11 - sum % 11;
        valid = id.at(8).digitValue() == (check >= 10 ? 0 : check);
    }
    if (!valid) {
        valueRefused(QStringLiteral("O número de contribuinte %1 não é válido (dígito de controlo).").arg(id));
    }
}

void ValueChecks::coordinate(const QString &label, const QString &value, double limit)
{
    Range range;
    // The limit holds on both sides and is itself allowed: 90 accepts from -90 to 90, with any
    // number of decimals.
    range.minimum = QString::number(-limit);
    range.maximum = QString::number(limit);
    number(label, value, range);
}

namespace {
// The three public checks differ just in the function passed as `limit`, which gives the length
// for a field's name. The first text that fails throws, so later ones are not reported.
void lengthsWithin(const QList<std::pair<QString, QString>> &fields, int (*limit)(const QString &))
{
    for (const auto &[name, value] : fields) {
        const FieldRules::Checked checked = FieldRules::text(value, limit(name));
        if (!checked.ok()) {
            valueRefused(QStringLiteral("%1: %2").arg(name, fieldRuleWords(checked)));
        }
    }
}
} // namespace

void ValueChecks::textLengths(const QList<std::pair<QString, QString>> &fields)
{
    lengthsWithin(fields, FieldRules::textLimit);
}

void ValueChecks::appointmentTextLengths(const QList<std::pair<QString, QString>> &fields)
{
    lengthsWithin(fields, FieldRules::appointmentTextLimit);
}

void ValueChecks::cardTextLengths(const QList<std::pair<QString, QString>> &fields)
{
    lengthsWithin(fields, FieldRules::cardTextLimit);
}
