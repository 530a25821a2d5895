/*
 * Checks one typed amount in steps: blank, shape, then value. The first step that fails gives the
 * message, so the value tests run only on text that has been parsed into an exact decimal.
 */
#include "office/documents/editor/lines/document_decimal_rule.h"

#include "core/numbers/exact_decimal.h"
#include "core/numbers/office_number.h"
#include "core/texts/office_texts.h"

#include <QRegularExpression>

std::optional<QString> documentDecimalError(const std::optional<QString> &value, const DocumentDecimalRule &rule)
{
    const PosText texts = officeTexts();
    QString text = value.value_or(QString()).trimmed();
    if (text.isEmpty()) {
        return rule.required ? std::optional<QString>(texts.ui(QStringLiteral("required"))) : std::nullopt;
    }
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    // [0-9], not \d: other scripts' digits are not the back end's numbers.
    const QRegularExpression pattern(QStringLiteral("^-?[0-9]{1,%1}(?:\\.[0-9]{1,%2})?$")
                                         .arg(qMax(1, rule.wholeDigits))
                                         .arg(qMax(1, rule.decimals)));
    // Under the quantity rule (3 decimals, 7 whole digits) "1234,5" becomes "1234.5" and parses,
    // while "1,2345" has four decimals, fails the pattern and is never parsed.
    const std::optional<OfficeNumber::Decimal> parsed =
        pattern.match(text).hasMatch() ? OfficeNumber::parsePoint(text) : std::nullopt;
    // The pattern allows at least one decimal even when the rule has none, so "5.0" would match
    // it. The search for the point turns that away.
    if (!parsed || (rule.decimals <= 0 && text.contains(QLatin1Char('.')))) {
        // Said as a clerk counts a number, not as the back end's field size.
        if (rule.decimals <= 0) {
            return texts.ui(QStringLiteral("fieldWholeDigits"), {{QStringLiteral("digits"), rule.wholeDigits}});
        }
        return texts.ui(QStringLiteral("fieldDigitsAndDecimals"),
                        {{QStringLiteral("digits"), rule.wholeDigits}, {QStringLiteral("decimals"), rule.decimals}});
    }
    const ExactDecimal number = ExactDecimal::fromDecimal(*parsed);
    if (rule.nonZero && number.isZero()) {
        return texts.ui(QStringLiteral("fieldNotZero"));
    }
    if (rule.nonNegative && !rule.percentage && number.sign() < 0) {
        return texts.ui(QStringLiteral("fieldNegative"));
    }
    // Both ends are allowed: "100" passes and "100,01" is refused. A negative percentage gets this
    // range message because the test above leaves percentages out.
    if (rule.percentage && (number.sign() < 0 || number > ExactDecimal(100, 0))) {
        return texts.ui(QStringLiteral("fieldPercentage"));
    }
    return std::nullopt;
}
