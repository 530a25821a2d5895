/*
 * Turns an opened row into the draft that the form edits, checks that draft, and turns it back
 * into a row of values. fieldNames() ties these steps together: fromRow() fills a text for each
 * name, checks() gives each a result, and values() writes each out. The rest serves the value
 * lists, with descriptions of the reads to run, fixed lists, and a helper that keeps the current
 * code on offer. Nothing here holds state between calls apart from constant lists, built on first
 * use and returned by reference.
 */
#include "entities/office/entity_form_record.h"

#include "core/numbers/office_number.h"
#include "entities/entity_field_aliases.h"

#include <QHash>

#include <algorithm>

namespace {

const QStringList &entityFormLabelKeys()
{
    static const QStringList keys{QStringLiteral("Descricao"), QStringLiteral("Description"), QStringLiteral("Nome"),
                                  QStringLiteral("Name")};
    return keys;
}

QStringList entityFormKeys(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *name : names) {
        out.append(QString::fromUtf8(name));
    }
    return out;
}

} // namespace

namespace EntityFormRecord {

// A name added here is read, checked for length and written without further code. "Vendedor",
// "Data", "X" and "Y" have no box on the form, so their opened texts pass through the draft
// unchanged.
const QStringList &fieldNames()
{
    static const QStringList names = entityFormKeys(
        {"Entidade",      "Nome",          "Alias",           "Contribuinte",       "Pais",
         "Actividade",    "Tipo_Preco",    "Morada1",         "Numero",             "Morada2",
         "Localidade",    "Estado",        "Municipio",       "Codigo_Postal",      "Descricao_Postal",
         "Nome_Contacto", "Telefone",      "Telemovel",       "Fax",                "E_Mail",
         "Prazo_Pagamento", "Codigo_Iva_Empresa", "Tipo_Entidade", "Cor",           "Limite_Credito",
         "Desconto1",     "Desconto2",     "Vendedor",        "Zona",               "Suframa",
         "Codigo_Regime_Tributario", "Data", "IE",            "Numero_Estadual",    "X",
         "Y",             "Observacoes"});
    return names;
}

// The form's validate() marks these when blank, and expects each to have a text line or a note
// there.
const QStringList &requiredFields()
{
    static const QStringList fields =
        entityFormKeys({"Nome", "Morada1", "Localidade", "Codigo_Postal", "Descricao_Postal"});
    return fields;
}

// The draft and the form's notes on emptied fields both read through here, so they agree on what
// the row held, aliases included.
QString value(const Row &row, const QString &field)
{
    const QString found = EntityFieldAliases::value(row, field);
    // Green only for a row that says nothing of its colour; an empty "Cor" stays empty.
    if (found.isEmpty() && field == u"Cor" && !row.contains(field) && !row.contains(QStringLiteral("Color"))) {
        return QStringLiteral("Green");
    }
    return found;
}

// The fallback is for an empty text alone. "1", "true" and "sim" in any case are true; anything
// else, such as "0" or "yes", is false.
bool boolValue(const Row &row, const QString &field, bool fallback)
{
    const QString text = row.value(field).toLower();
    if (text.isEmpty()) {
        return fallback;
    }
    return text == u"1" || text == u"true" || text == u"sim";
}

// The typed code wins. After that the presence of "Codigo" decides, not its content: a row with an
// empty "Codigo" gives an empty code, and "Entidade" is not looked at.
QString entityCode(const Row &opened, const QString &entidadeText)
{
    if (!entidadeText.trimmed().isEmpty()) {
        return entidadeText.trimmed();
    }
    if (opened.contains(QStringLiteral("Codigo"))) {
        return opened.value(QStringLiteral("Codigo")).trimmed();
    }
    return opened.value(QStringLiteral("Entidade")).trimmed();
}

// Fills the texts first, because the numbers and the type are then taken from them rather than
// from the row. With nothing stated the draft is type "C", active and not private.
EntityFichaDraft EntityFichaDraft::fromRow(const Row &row)
{
    EntityFichaDraft draft;
    for (const QString &field : fieldNames()) {
        draft.texts.insert(field, value(row, field));
    }
    // The office's decimal mark, as the lists show it; the values go back with a point.
    for (const char *number : {"Desconto1", "Desconto2", "Limite_Credito"}) {
        const QString field = QString::fromLatin1(number);
        draft.texts.insert(field, OfficeNumber::editableText(draft.texts.value(field)));
    }
    draft.type = draft.texts.value(QStringLiteral("Tipo_Entidade"));
    if (draft.type.isEmpty()) {
        draft.type = QStringLiteral("C");
    }
    draft.active = boolValue(row, QStringLiteral("Activo"), true);
    draft.isPrivate = boolValue(row, QStringLiteral("Privado"), false);
    return draft;
}

// Gives one result for each name in fieldNames(): five fields have rules of their own and the
// other 32 get a length check. The order matters to validate(), which puts the focus on the first
// failure, so a bad tax number comes before a "Nome" that is too long.
QList<EntityFieldCheck> checks(const EntityFichaDraft &draft)
{
    const Row &texts = draft.texts;
    QList<EntityFieldCheck> out{
        {QStringLiteral("Contribuinte"),
         FieldRules::taxId(texts.value(QStringLiteral("Contribuinte")), texts.value(QStringLiteral("Pais")))},
        {QStringLiteral("Desconto1"), FieldRules::percentage(texts.value(QStringLiteral("Desconto1")))},
        {QStringLiteral("Desconto2"), FieldRules::percentage(texts.value(QStringLiteral("Desconto2")))},
        {QStringLiteral("Limite_Credito"), FieldRules::amount(texts.value(QStringLiteral("Limite_Credito")))},
        {QStringLiteral("E_Mail"), FieldRules::email(texts.value(QStringLiteral("E_Mail")))},
    };
    // Every other text no longer than the back end keeps it.
    for (const QString &field : fieldNames()) {
        // Looks through the results so far, so a field given its own rule above is not checked a
        // second time for length alone.
        const bool checkedAbove = std::any_of(out.cbegin(), out.cend(),
                                              [&field](const EntityFieldCheck &check) { return check.field == field; });
        if (!checkedAbove) {
            out.append({field, FieldRules::text(texts.value(field), FieldRules::textLimit(field))});
        }
    }
    return out;
}

// Builds the row in layers, where a later insert replaces an earlier one: the draft's texts, then
// the checked values, then the second names, and last the type and the two flags.
Row values(const EntityFichaDraft &draft)
{
    Row out;
    for (const QString &field : fieldNames()) {
        out.insert(field, draft.texts.value(field));
    }
    for (const EntityFieldCheck &check : checks(draft)) {
        // A value that fails its check, or comes out empty, leaves the draft's text as it is; this
        // function refuses nothing, so validate() has to run before it.
        if (check.checked.ok() && !check.checked.value.isEmpty()) {
            out.insert(check.field, check.checked.value);
        }
    }
    // Each pair is the second name and the field it copies. "Zip" carries "Descricao_Postal",
    // while the postal code itself goes under "ZipCode".
    static const QList<std::pair<const char *, const char *>> copies{
        {"Codigo", "Entidade"},       {"Entity", "Entidade"},       {"Name", "Nome"},
        {"Country", "Pais"},          {"Activity", "Actividade"},   {"VatNumber", "Contribuinte"},
        {"Address", "Morada1"},       {"Number", "Numero"},         {"Address_", "Morada2"},
        {"District", "Localidade"},   {"State", "Estado"},          {"City", "Municipio"},
        {"ZipCode", "Codigo_Postal"}, {"Zip", "Descricao_Postal"},  {"Contact", "Nome_Contacto"},
        {"Phone", "Telefone"},        {"Mobile", "Telemovel"},      {"Email", "E_Mail"},
        {"Note", "Observacoes"}};
    for (const auto &[copy, field] : copies) {
        out.insert(QString::fromUtf8(copy), draft.texts.value(QString::fromUtf8(field)));
    }
    out.insert(QStringLiteral("Type"), draft.type);
    // Replaces the text written by the first loop, because a choice on the form changes draft.type
    // and not the "Tipo_Entidade" text.
    out.insert(QStringLiteral("Tipo_Entidade"), draft.type);
    out.insert(QStringLiteral("Activo"), draft.active ? QStringLiteral("1") : QStringLiteral("0"));
    out.insert(QStringLiteral("Privado"), draft.isPrivate ? QStringLiteral("1") : QStringLiteral("0"));
    return out;
}

// Makes sure the current code is in the list. With PT and ES listed, a current "FR" without
// description gives FR "Sem descrição", PT, ES; a current "pt" described as "Portugal" keeps the
// listed code PT and changes its label. A blank code returns the list as it is.
QList<LookupValue> withCurrent(const QList<LookupValue> &list, const QString &current, const QString &description)
{
    const QString code = current.trimmed();
    if (code.isEmpty()) {
        return list;
    }
    const QString label = description.trimmed();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).code.compare(code, Qt::CaseInsensitive) != 0) {
            continue;
        }
        if (label.isEmpty()) {
            return list;
        }
        QList<LookupValue> out = list;
        // Changes a copy, so the caller's list keeps its own label. Only the first matching code
        // is renamed.
        out[i].label = label;
        return out;
    }
    QList<LookupValue> out{LookupValue{code, label.isEmpty() ? QStringLiteral("Sem descrição") : label}};
    out.append(list);
    return out;
}

// The reads that need no other choice first, so their third item is empty. States and cities
// depend on the country and come from stateRead() and cityRead(); colours and tax regimes are
// fixed lists below.
const QList<EntityListRead> &startLookups()
{
    static const QList<EntityListRead> reads{
        {QStringLiteral("Pais"), QStringLiteral("Lookup.Country"), QString(),
         entityFormKeys({"Pais", "PAIS", "Country", "Codigo", "Code"}), entityFormLabelKeys()},
        {QStringLiteral("Actividade"), QStringLiteral("Lookup.Activity"), QString(),
         entityFormKeys({"Actividade", "Atividade", "Activity", "Codigo", "Code"}), entityFormLabelKeys()},
        {QStringLiteral("Tipo_Entidade"), QStringLiteral("Lookup.EntityType"), QString(),
         entityFormKeys({"Tipo_Entidade", "Tipo", "Codigo", "Code"}), entityFormLabelKeys()},
        {QStringLiteral("Tipo_Preco"), QStringLiteral("Lookup.PriceType"), QString(),
         entityFormKeys({"Tipo_Preco", "Codigo", "Code"}), entityFormLabelKeys()},
        {QStringLiteral("Prazo_Pagamento"), QStringLiteral("Lookup.PaymentTerm"), QString(),
         entityFormKeys({"Prazo_Pagamento", "Codigo", "Code"}), entityFormLabelKeys()},
        {QStringLiteral("Codigo_Iva_Empresa"), QStringLiteral("Lookup.Vat"), QString(),
         entityFormKeys({"Codigo_Iva_Empresa", "Codigo", "Code"}),
         entityFormKeys({"Descricao", "Descricao_IVA", "Description", "Iva", "Taxa", "Taxa_IVA"})},
        {QStringLiteral("Zona"), QStringLiteral("Lookup.EntityZone"), QString(), entityFormKeys({"Zona", "Codigo"}),
         entityFormKeys({"Descricao", "Nome"})},
    };
    return reads;
}

// Takes the country as the read's third item, so it has to be made anew after each change of
// country.
EntityListRead stateRead(const QString &country)
{
    return {QStringLiteral("Estado"), QStringLiteral("Lookup.State"), country,
            entityFormKeys({"Estado", "State", "Codigo", "Code"}),
            entityFormKeys({"Descricao_Estado", "Estado_Descricao", "Nome_Estado", "State_Description",
                            "StateDescription", "Descricao", "Description", "Nome", "Name"})};
}

// Country and state travel as one text with a bar between them: "BR" and "SP" give "BR|SP", and an
// empty state still leaves the bar, as in "BR|".
EntityListRead cityRead(const QString &country, const QString &state)
{
    return {QStringLiteral("Municipio"), QStringLiteral("Lookup.City"), country + QLatin1Char('|') + state,
            entityFormKeys({"Municipio", "Cidade", "City", "Codigo", "Code"}),
            entityFormKeys({"Descricao_Municipio", "Municipio_Descricao", "Nome_Municipio", "Descricao_Cidade",
                            "Cidade_Descricao", "City_Description", "CityDescription", "Descricao", "Description",
                            "Nome", "Name"})};
}

// The English code is what the draft stores and the Portuguese label is what the list shows.
// "Green" has to stay among the codes, since value() and the form's rebuild() fall back to it.
const QList<LookupValue> &colours()
{
    static const QList<LookupValue> items{{QStringLiteral("Blue"), QStringLiteral("Azul")},
                                          {QStringLiteral("Red"), QStringLiteral("Vermelho")},
                                          {QStringLiteral("Green"), QStringLiteral("Verde")},
                                          {QStringLiteral("Yellow"), QStringLiteral("Amarelo")},
                                          {QStringLiteral("Black"), QStringLiteral("Preto")}};
    return items;
}

const QList<LookupValue> &taxRegimes()
{
    // The blank "N/A" item is dropped by the field's list, which offers no blank codes.
    static const QList<LookupValue> items{{QStringLiteral(" "), QStringLiteral("N/A")},
                                          {QStringLiteral("1"), QStringLiteral("Simples Nacional")},
                                          {QStringLiteral("3"), QStringLiteral("Regime Geral")}};
    return items;
}

// Offered while no types have been read. "C" has to stay here, as fromRow() and the form's
// choose() use it for an empty type.
const QList<LookupValue> &defaultTypes()
{
    static const QList<LookupValue> items{{QStringLiteral("C"), QStringLiteral("Cliente")},
                                          {QStringLiteral("S"), QStringLiteral("Fornecedor")}};
    return items;
}

} // namespace EntityFormRecord
