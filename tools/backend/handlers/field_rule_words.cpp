/*
 * Builds the sentence a clerk reads when a field rule refuses a value: the refusal's key picks a
 * Portuguese text, and the values carried with the refusal fill its {placeholders}. A second
 * helper shortens the refused text itself for quoting. Neither keeps state beyond the constant
 * word table.
 */
#include "field_rule_words.h"

#include <QHash>

QString fieldRuleWords(const FieldRules::Checked &checked)
{
    // Built once, on the first call, and only read afterwards. The names in braces must match the
    // names in checked.values exactly, since a placeholder without a value stays in the sentence
    // as written.
    static const QHash<QString, QString> words{
        {QStringLiteral("fieldRequired"), QStringLiteral("Campo obrigatório.")},
        {QStringLiteral("fieldNotNumber"), QStringLiteral("Escreva um número, por exemplo 12,50.")},
        {QStringLiteral("fieldWholeNumber"), QStringLiteral("Escreva um número inteiro.")},
        {QStringLiteral("fieldDecimals"), QStringLiteral("Use no máximo {decimals} casas decimais.")},
        {QStringLiteral("fieldNegative"), QStringLiteral("O valor não pode ser negativo.")},
        {QStringLiteral("fieldBelowMinimum"), QStringLiteral("O valor não pode ser inferior a {minimum}.")},
        {QStringLiteral("fieldAboveMaximum"), QStringLiteral("O valor não pode ser superior a {maximum}.")},
        {QStringLiteral("fieldPercentage"), QStringLiteral("A percentagem vai de 0 a 100.")},
        {QStringLiteral("fieldQuantityZero"), QStringLiteral("A quantidade tem de ser maior que zero.")},
        {QStringLiteral("fieldDateForm"), QStringLiteral("Escreva a data como dd/mm/aaaa.")},
        {QStringLiteral("fieldIsoDateForm"), QStringLiteral("Escreva a data como aaaa-mm-dd.")},
        {QStringLiteral("fieldDateMissing"), QStringLiteral("Esta data não existe.")},
        {QStringLiteral("fieldDateBefore"), QStringLiteral("A data não pode ser anterior a {date}.")},
        {QStringLiteral("fieldTaxIdDigits"), QStringLiteral("O número de contribuinte tem 9 algarismos.")},
        {QStringLiteral("fieldTaxIdCheckDigit"),
         QStringLiteral("Número de contribuinte inválido: o dígito de controlo não confere.")},
        {QStringLiteral("fieldTaxIdForm"), QStringLiteral("O número de contribuinte não tem a forma usada em {country}.")},
        {QStringLiteral("fieldTaxIdCharacters"),
         QStringLiteral("O número de contribuinte só leva letras e algarismos (2 a 20).")},
        {QStringLiteral("fieldLatitude"), QStringLiteral("A latitude vai de -90 a 90 graus.")},
        {QStringLiteral("fieldLongitude"), QStringLiteral("A longitude vai de -180 a 180 graus.")},
        {QStringLiteral("fieldLink"), QStringLiteral("Escreva um endereço da web, como https://loja.pt/peca.")},
        {QStringLiteral("fieldTooLong"), QStringLiteral("Escreva no máximo {limit} caracteres (tem {length}).")},
        {QStringLiteral("fieldEmail"), QStringLiteral("Escreva um endereço de e-mail como nome@dominio.pt.")},
        {QStringLiteral("fieldChoice"), QStringLiteral("Escolha um dos valores da lista.")},
        {QStringLiteral("fieldUnlockPattern"),
         QStringLiteral("O padrão liga pontos de 1 a 9, cada um uma só vez, como 1-5-9.")},
    };
    if (checked.ok()) {
        return QString();
    }
    // A rule without words here still refuses: its key says which.
    QString text = words.value(checked.refusal, checked.refusal);
    // For fieldTooLong with limit 40 and length 52 this gives "Escreva no máximo 40 caracteres
    // (tem 52)." A value whose name the text does not use changes nothing.
    for (const auto &[name, value] : checked.values) {
        // Dates and bounds come plain; the back end writes them the Portuguese way.
        const QString shown = value.typeId() == QMetaType::QDate ? value.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                              : name == u"minimum" || name == u"maximum" ? FieldRules::localNumber(value.toString())
                                                                           : value.toString();
        // The braces are part of the search, so an ordinary word of the sentence that equals a
        // value's name is left alone.
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), shown);
    }
    return text;
}

QString quotedValue(const QString &text)
{
    // Exactly 40 characters pass whole; a longer text is cut to 40 and gains the "…". The second
    // trim drops a space left at the cut, so the mark follows the last word directly.
    constexpr qsizetype shown = 40;
    const QString trimmed = text.trimmed();
    return trimmed.size() <= shown ? trimmed : trimmed.left(shown).trimmed() + QStringLiteral("…");
}
