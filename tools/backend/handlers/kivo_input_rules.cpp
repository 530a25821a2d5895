/*
 * Turns the text a repair form sends into checked values or a refusal. The parsing functions trim
 * a field, pass it to the shared FieldRules and return either the typed value or nullopt for a
 * blank. The whole-request checks, sentFields and listed, return nothing and report by throwing.
 * Text, date and number checks work from the request alone, while list and team checks query the
 * database for the calling company. No state is kept between calls and nothing is written.
 */
#include "kivo_input_rules.h"

#include "field_rule_words.h"
#include "platform/field_rules.h"

#include <QStringList>

namespace KivoInputRules {
namespace {
// Builds the error without throwing it, so each caller writes "throw refused(...)" and the
// compiler sees that the path ends there.
HandlerError refused(const QString &text)
{
    return HandlerError(QStringLiteral("Erro_Valor"), text);
}

// Read exactly as the editors' field rules read it: no exponent, no "nan", nothing after the
// number, at most two decimals and ten whole digits.
std::optional<double> number(const HandlerContext &context, const QString &name, const QString &label)
{
    // A blank returns before any rule runs, so callers can tell "not given" (nullopt) from a typed
    // 0.
    const QString text = context.field(name).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Two passes give two messages: this one only settles whether the text reads as a number at
    // all, the second one tells which limit of the amount rule it breaks.
    FieldRules::NumberRule rule;
    rule.minimum.clear();
    const FieldRules::Checked any = FieldRules::number(text, rule);
    if (!any.ok()) {
        throw refused(QStringLiteral("%1: \"%2\" não é um número.").arg(label, quotedValue(text)));
    }
    rule = FieldRules::amountRule();
    // The lower bound is opened to negatives so that callers can word that refusal themselves:
    // "-5" comes back as -5.0, then amount says it cannot be negative and percent says it must lie
    // between 0 and 100.
    rule.minimum = QStringLiteral("-9999999999.99");
    const FieldRules::Checked read = FieldRules::number(text, rule);
    if (!read.ok()) {
        // The three values go into one arg call on purpose: Qt then fills all markers in a single
        // pass, so a "%1" typed by the user is not itself replaced.
        throw refused(QStringLiteral("%1: \"%2\" não é aceite. %3").arg(label, quotedValue(text), fieldRuleWords(read)));
    }
    return read.value.toDouble();
}
} // namespace

std::optional<QDate> day(const HandlerContext &context, const QString &name, const QString &label)
{
    const QString text = context.field(name).trimmed();
    const FieldRules::Checked read = FieldRules::isoDate(text);
    if (!read.ok()) {
        throw refused(QStringLiteral("%1: \"%2\" não é uma data que exista (AAAA-MM-DD).").arg(label, text));
    }
    // This test has to come before the parse: an empty text would give an invalid QDate inside a
    // filled optional, which callers would take for a day.
    if (read.value.isEmpty()) {
        return std::nullopt;
    }
    // The first ten characters are exactly "yyyy-MM-dd", so a time after the day is dropped.
    return QDate::fromString(read.value.left(10), Qt::ISODate);
}

// Compares only when both days are given. The same day passes; a start on the 10th with an end on
// the 9th is refused.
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
    // Both ends are allowed: 0 and 100 pass, 100.01 is refused.
    if (value && (*value < 0 || *value > 100)) {
        throw refused(QStringLiteral("%1 tem de estar entre 0 e 100 %.").arg(label));
    }
    return value;
}

// Answers yes or no instead of throwing, so the caller words its own refusal.
bool isEmailAddress(const QString &text)
{
    const FieldRules::Checked read = FieldRules::email(text, true);
    return read.ok();
}

void sentFields(const HandlerContext &context)
{
    // These children are skipped and get no text limit or other check here.
    static const QStringList own{QStringLiteral("Action"), QStringLiteral("Version"), QStringLiteral("Operation")};
    static const QStringList counts{QStringLiteral("Acessorios"), QStringLiteral("Minutos")};
    for (const SoapNode &field : context.request().job.children) {
        if (own.contains(field.name)) {
            continue;
        }
        const FieldRules::Checked text = FieldRules::text(field.text, FieldRules::textLimit(field.name));
        if (!text.ok()) {
            throw refused(QStringLiteral("%1: %2").arg(field.name, fieldRuleWords(text)));
        }
        // Called only for its throw; the parsed day is discarded. The match is on the prefix, so a
        // new field whose name starts with "Data" is checked as a day without being listed here.
        if (field.name.startsWith(QLatin1String("Data"))) {
            day(context, field.name, field.name);
        }
        if (counts.contains(field.name)) {
            if (const FieldRules::Checked count = FieldRules::wholeNumber(field.text, QStringLiteral("0"),
                                                                          QStringLiteral("99999"));
                !count.ok()) {
                throw refused(QStringLiteral("%1: \"%2\" não é aceite. %3").arg(field.name, quotedValue(field.text),
                                                                                  fieldRuleWords(count)));
            }
        }
    }
}

// Adds two counts, so a user found in both tables gives 2 and still passes; only a sum of 0 means
// an outsider. Both subqueries are bound to the caller's company.
bool isTeamMember(const HandlerContext &context, const QString &user)
{
    return context
               .scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM user_companies WHERE company = ? AND user_name = ?) "
                                      "+ (SELECT COUNT(*) FROM kivo_lists WHERE company = ? AND list = 'Atendente' "
                                      "AND code = ?)"),
                       {context.company(), user, context.company(), user})
               .toInt()
        > 0;
}

void listed(const HandlerContext &context)
{
    // The first text of each pair serves twice, as the request field's name and as the list's name
    // in kivo_lists; the second is only the label for the message.
    static const QList<std::pair<QString, QString>> lists{{QStringLiteral("Estado"), QStringLiteral("Estado")},
                                                          {QStringLiteral("SLA"), QStringLiteral("Prazo de serviço")},
                                                          {QStringLiteral("Condicao"),
                                                           QStringLiteral("Condição do equipamento")},
                                                          {QStringLiteral("Posicao"), QStringLiteral("Posição")}};
    for (const auto &[name, label] : lists) {
        const QString code = context.field(name).trimmed();
        // A blank or unsent value is not looked up, so this check makes no field mandatory.
        if (code.isEmpty()) {
            continue;
        }
        const bool known = context
                               .scalar(QStringLiteral("SELECT COUNT(*) FROM kivo_lists WHERE company = ? AND list = ? "
                                                      "AND code = ?"),
                                       {context.company(), name, code})
                               .toInt()
            > 0;
        if (!known) {
            throw refused(QStringLiteral("%1: \"%2\" não é um dos valores da lista: escolha um da lista.")
                              .arg(label, quotedValue(code)));
        }
    }
    const QString technician = context.field(QStringLiteral("Tecnico")).trimmed();
    if (!technician.isEmpty() && !isTeamMember(context, technician)) {
        throw refused(QStringLiteral("Técnico: \"%1\" não é um técnico desta empresa.").arg(quotedValue(technician)));
    }
    static const QList<std::pair<QString, QString>> ticks{{QStringLiteral("Urgente"), QStringLiteral("Urgente")},
                                                          {QStringLiteral("Garantia"), QStringLiteral("Em garantia")},
                                                          {QStringLiteral("GarantiaProva"),
                                                           QStringLiteral("Prova de garantia apresentada")}};
    static const QStringList yesNo{QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("1"),
                                   QStringLiteral("0")};
    for (const auto &[name, label] : ticks) {
        const QString value = context.field(name).trimmed();
        // Case is ignored, so "TRUE" passes, while "sim" is refused. The value is only checked,
        // not converted: code that stores it still meets both "1" and "true".
        if (!value.isEmpty() && !yesNo.contains(value, Qt::CaseInsensitive)) {
            throw refused(QStringLiteral("%1: \"%2\" não é aceite: é sim (true) ou não (false).")
                              .arg(label, quotedValue(value)));
        }
    }
}

} // namespace KivoInputRules
