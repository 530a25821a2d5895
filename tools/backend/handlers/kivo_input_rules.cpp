#include "kivo_input_rules.h"

#include <QLocale>
#include <QRegularExpression>

namespace KivoInputRules {
namespace {
HandlerError refused(const QString &text)
{
    return HandlerError(QStringLiteral("Erro_Valor"), text);
}

std::optional<double> number(const HandlerContext &context, const QString &name, const QString &label)
{
    const QString text = context.field(name).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(QString(text).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    if (!ok || !qIsFinite(value)) {
        throw refused(QStringLiteral("%1: \"%2\" não é um número.").arg(label, text));
    }
    return value;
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
