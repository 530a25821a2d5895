#include "kivo_input_rules.h"

#include "platform/field_rules.h"

#include <QRegularExpression>

namespace KivoInputRules {
namespace {
HandlerError refused(const QString &text)
{
    return HandlerError(QStringLiteral("Erro_Valor"), text);
}

// Read exactly as the editors' field rules read it: no exponent, no "nan", nothing after the
// number, at most two decimals and ten whole digits.
std::optional<double> number(const HandlerContext &context, const QString &name, const QString &label)
{
    const QString text = context.field(name).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    FieldRules::NumberRule rule;
    rule.minimum.clear();
    const FieldRules::Checked any = FieldRules::number(text, rule);
    if (!any.ok()) {
        throw refused(QStringLiteral("%1: \"%2\" não é um número.").arg(label, text));
    }
    rule.decimals = 2;
    rule.minimum = QStringLiteral("-9999999999.99");
    rule.maximum = QStringLiteral("9999999999.99");
    const FieldRules::Checked read = FieldRules::number(text, rule);
    if (!read.ok()) {
        throw refused(QStringLiteral("%1: \"%2\" não é aceite. %3").arg(label, text, read.sentence));
    }
    return read.value.toDouble();
}
} // namespace

std::optional<QDate> day(const HandlerContext &context, const QString &name, const QString &label)
{
    const QString text = context.field(name).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}(:\\d{2})?)?$"));
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!form.match(text).hasMatch() || !date.isValid()) {
        throw refused(QStringLiteral("%1: \"%2\" não é uma data que exista (AAAA-MM-DD).").arg(label, text));
    }
    return date;
}

void order(const std::optional<QDate> &start, const std::optional<QDate> &end, const QString &endLabel)
{
    if (start && end && *end < *start) {
        throw refused(QStringLiteral("%1 não pode ser antes da data de entrada.").arg(endLabel));
    }
}

std::optional<double> amount(const HandlerContext &context, const QString &name, const QString &label)
{
    const std::optional<double> value = number(context, name, label);
    if (value && *value < 0) {
        throw refused(QStringLiteral("%1 não pode ser negativo.").arg(label));
    }
    return value;
}

std::optional<double> percent(const HandlerContext &context, const QString &name, const QString &label)
{
    const std::optional<double> value = number(context, name, label);
    if (value && (*value < 0 || *value > 100)) {
        throw refused(QStringLiteral("%1 tem de estar entre 0 e 100 %.").arg(label));
    }
    return value;
}

bool isEmailAddress(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    return text.size() <= 254 && form.match(text.trimmed()).hasMatch();
}

} // namespace KivoInputRules
