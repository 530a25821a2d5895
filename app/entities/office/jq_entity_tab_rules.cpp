/*
 * Decides how the fields of a sub-record dialog are named, locked and checked, using fixed tables
 * keyed by field name or dialog title. The functions keep no state besides those constant tables,
 * so they can be called in any order. `check` ties them together: it takes the required fields for
 * the title, then the price numbers through `normalisedNumber`, then compares the passwords, and
 * stops at the first failure. Along the way it rewrites price texts in the caller's row.
 */
#include "entities/office/jq_entity_tab_rules.h"

#include "core/texts/pos_text.h"
#include "entities/pos/pos_entity_labels.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace {

QStringList jqTabNames(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *name : names) {
        out.append(QString::fromUtf8(name));
    }
    return out;
}

} // namespace

namespace JqEntityTabRules {

QString label(const QString &field)
{
    static const QHash<QString, QString> own{
        {QStringLiteral("Codigo_MM"), QStringLiteral("Modelo")},
        {QStringLiteral("Descricao_Postal"), QStringLiteral("Descrição postal")},
        {QStringLiteral("Observacoes"), QStringLiteral("Observações")},
        {QStringLiteral("Morada2"), QStringLiteral("Complemento")},
        {QStringLiteral("Inicio"), QStringLiteral("Início")},
        {QStringLiteral("Variavel"), QStringLiteral("Variável")},
        {QStringLiteral("User"), QStringLiteral("Utilizador")},
        {QStringLiteral("Nivel"), QStringLiteral("Nível")},
        {QStringLiteral("Password"), QStringLiteral("Palavra-passe")},
        {QStringLiteral("ConfirmPassword"), QStringLiteral("Confirmar palavra-passe")},
    };
    // These labels win over the customer editor's table, so "Codigo_MM" reads "Modelo" whatever
    // that table holds.
    const auto found = own.constFind(field);
    if (found != own.constEnd()) {
        return *found;
    }
    // A field the customer editor's table knows takes its word ("Número", "País"), the one the
    // till shows; the office writes Portuguese.
    const QString word = PosEntityLabels::jqText(QStringLiteral("pt"), PosText::fromCode(QStringLiteral("pt")), field);
    // Getting the field name back unchanged is taken to mean the table has no word for it, and
    // only then are the underscores replaced.
    return word != field ? word : QString(field).replace(QLatin1Char('_'), QLatin1Char(' '));
}

const QStringList &required(const QString &title)
{
    // Titles are matched exactly, accents included, so a dialog opened with "Preco" instead of
    // "Preço" would require nothing.
    static const QHash<QString, QStringList> byTitle{
        {QStringLiteral("Contacto"), jqTabNames({"Nome"})},
        {QStringLiteral("Forma de contacto"), jqTabNames({"Tipo_Contacto", "Numero"})},
        {QStringLiteral("Ficheiro"), jqTabNames({"Nome_Ficheiro", "Conteudo"})},
        {QStringLiteral("Acesso"), jqTabNames({"User", "Password", "ConfirmPassword", "Nivel"})},
        {QStringLiteral("Marca e Modelo"), jqTabNames({"Marca", "Codigo_MM"})},
        {QStringLiteral("Relacionado"), jqTabNames({"Relacionado"})},
        {QStringLiteral("Variável"), jqTabNames({"Variavel", "Valor"})},
        {QStringLiteral("Preço"), jqTabNames({"Referencia", "Inicio", "Fim", "Valor", "Desconto"})},
    };
    // Static because the function returns a reference, which must outlive the call.
    static const QStringList none;
    const auto found = byTitle.constFind(title);
    return found != byTitle.constEnd() ? *found : none;
}

bool locked(const QString &field, bool readOnly, const QString &openedData)
{
    if (readOnly) {
        return true;
    }
    // These fields stay locked in new rows as well as stored ones.
    static const QStringList keys = jqTabNames({"Entidade", "Contacto", "Codigo_Morada", "Sistema", "Data"});
    if (keys.contains(field)) {
        return true;
    }
    // A stored row keeps its variable and its contact type.
    return (field == u"Variavel" || field == u"Tipo_Contacto") && !openedData.trimmed().isEmpty();
}

const QStringList &priceNumberFields()
{
    static const QStringList fields = jqTabNames({"Inicio", "Fim", "Valor", "Desconto"});
    return fields;
}

std::optional<QString> normalisedNumber(const QString &text)
{
    // The comma is replaced before matching, so "1,5" passes as "1.5", while "1.234,50" becomes
    // "1.234.50" and fails on its second point. "5.", ".5" and "1e3" are accepted.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    QString out = text.trimmed();
    out.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!decimal.match(out).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = out.toDouble(&ok);
    // The pattern sets no limit on size: "1e999" matches it but does not fit a double, and is
    // refused here.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    // The text is returned rather than the parsed double, so "1,50" goes out as "1.50" with its
    // last zero kept.
    return out;
}

std::optional<QString> check(const QString &title, Row &values)
{
    for (const QString &field : required(title)) {
        // A missing field and one holding only spaces count the same and give the same message.
        if (!values.contains(field) || values.value(field).trimmed().isEmpty()) {
            return QStringLiteral("Preencha os campos e escolha um valor válido das listas.");
        }
    }
    // The required fields for this title include all four numbers, so blank ones have already been
    // refused above. With "Inicio" as "1,5" and "Fim" as "x", the row keeps "1.5" for the first
    // although the check fails on the second.
    if (title == u"Preço") {
        for (const QString &field : priceNumberFields()) {
            const std::optional<QString> number = normalisedNumber(values.value(field));
            if (!number) {
                return QStringLiteral("Indique um número válido em ") + field + QLatin1Char('.');
            }
            if (values.contains(field)) {
                values.insert(field, *number);
            }
        }
    }
    // The passwords are compared untrimmed, so "abc" and "abc " differ even though both pass the
    // blank test above.
    if (title == u"Acesso" && values.value(QStringLiteral("Password")) != values.value(QStringLiteral("ConfirmPassword"))) {
        return QStringLiteral("As palavras-passe não coincidem.");
    }
    return std::nullopt;
}

} // namespace JqEntityTabRules
