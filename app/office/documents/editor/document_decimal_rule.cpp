/*
 * Checks a typed decimal against a rule and gives the sentence to show, or nothing when the text
 * passes. The tests go from emptiness to the number's shape and then to its sign and range; the
 * first that fails decides, so the later ones can count on a parsed number.
 */
#include "office/documents/editor/document_decimal_rule.h"

#include "core/numbers/exact_decimal.h"
#include "core/numbers/office_number.h"

#include <QRegularExpression>

std::optional<QString> documentDecimalError(const std::optional<QString> &value, const DocumentDecimalRule &rule)
{
    QString text = value.value_or(QString()).trimmed();
    if (text.isEmpty()) {
        return rule.required ? std::optional<QString>(QStringLiteral("Obrigatório")) : std::nullopt;
    }
    // "12,5" becomes "12.5"; "1.234,5" becomes "1.234.5", which the pattern refuses.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    // [0-9], not \d: other scripts' digits are not the back end's numbers.
    const QRegularExpression pattern(QStringLiteral("^-?[0-9]{1,%1}(?:\\.[0-9]{1,%2})?$")
                                         .arg(qMax(1, rule.wholeDigits))
                                         .arg(qMax(1, rule.decimals)));
    const std::optional<OfficeNumber::Decimal> parsed =
        pattern.match(text).hasMatch() ? OfficeNumber::parsePoint(text) : std::nullopt;
    // The pattern admits at least one decimal even when the rule allows none, so "5.0" under a
    // whole-number rule is refused by this second test.
    if (!parsed || (rule.decimals <= 0 && text.contains(QLatin1Char('.')))) {
        // Said as a clerk counts a number, not as the back end's field size.
        if (rule.decimals <= 0) {
            return QStringLiteral("Número inteiro, até %1 algarismos.").arg(rule.wholeDigits);
        }
        return QStringLiteral("Até %1 algarismos e %2 decimais.")
            .arg(rule.wholeDigits)
            .arg(rule.decimals);
    }
    const ExactDecimal number = ExactDecimal::fromDecimal(*parsed);
    if (rule.nonZero && number.isZero()) {
        return QStringLiteral("O valor deve ser diferente de zero");
    }
    if (rule.nonNegative && !rule.percentage && number.sign() < 0) {
        return QStringLiteral("O valor não pode ser negativo");
    }
    // Both ends are allowed: 0 and 100 pass, 100.01 does not.
    if (rule.percentage && (number.sign() < 0 || number > ExactDecimal(100, 0))) {
        return QStringLiteral("A percentagem deve estar entre 0 e 100");
    }
    return std::nullopt;
}
