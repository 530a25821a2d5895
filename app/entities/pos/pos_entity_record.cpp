/*
 * Holds the rules that turn a reply row into form values and the form's draft back into the row to
 * save, with no widget involved. value() and boolValue() serve reading, values() serves saving,
 * and the ListRead entries tell a caller what to read and which keys to hand to parseLookup().
 * withCurrent() then makes sure that the record's own code is among the items. The remaining
 * functions rewrite notes and postal texts and return the result, leaving their arguments
 * untouched.
 */
#include "entities/pos/pos_entity_record.h"

#include "core/texts/pos_text.h"
#include "entities/entity_field_aliases.h"
#include "pos/protocol/entity_tax_id_service.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Every language's note reads "… (VIES): number"; a note written in another language (or
// before notes were translated) is found by that mark.
bool entityViesLine(const QString &line)
{
    // At most 60 characters may stand before "(VIES)", so a long sentence that mentions it later
    // is not taken for a note. The no-break space and the narrow no-break space are listed by hand
    // because \s does not match them without the Unicode option; some languages put one before the
    // colon.
    static const QRegularExpression mark(QStringLiteral("^[^\\n]{0,60}\\(VIES\\)[\\s\\x{00A0}\\x{202F}]*:"));
    return mark.match(line.trimmed()).hasMatch();
}

bool entitySameCode(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

namespace PosEntityRecord {

// The form reads, collects and saves its fields by walking this list, so a field missing here is
// neither loaded nor sent.
const QStringList &fieldNames()
{
    static const QStringList names{
        QStringLiteral("Entidade"),           QStringLiteral("Nome"),          QStringLiteral("Alias"),
        QStringLiteral("Contribuinte"),       QStringLiteral("Pais"),          QStringLiteral("Actividade"),
        QStringLiteral("Tipo_Preco"),         QStringLiteral("Morada1"),       QStringLiteral("Numero"),
        QStringLiteral("Morada2"),            QStringLiteral("Localidade"),    QStringLiteral("Estado"),
        QStringLiteral("Municipio"),          QStringLiteral("Inscricao_Estadual"), QStringLiteral("Inscricao_Municipal"),
        QStringLiteral("Codigo_Postal"),      QStringLiteral("Descricao_Postal"), QStringLiteral("Nome_Contacto"),
        QStringLiteral("Telefone"),           QStringLiteral("Telemovel"),     QStringLiteral("Fax"),
        QStringLiteral("E_Mail"),             QStringLiteral("Prazo_Pagamento"), QStringLiteral("Codigo_Iva_Empresa"),
        QStringLiteral("Tipo_Entidade"),      QStringLiteral("Cor"),           QStringLiteral("Limite_Credito"),
        QStringLiteral("Desconto1"),          QStringLiteral("Desconto2"),     QStringLiteral("Vendedor"),
        QStringLiteral("Zona"),               QStringLiteral("Observacoes")};
    return names;
}

QString value(const Row &record, const QString &field)
{
    // A blank "Cor" counts as no colour too. A record that carries "Color", even a blank one,
    // keeps whatever the alias lookup gave.
    const QString found = EntityFieldAliases::value(record, field);
    // Green for a record with no colour of its own, under either name.
    return found.isEmpty() && field == u"Cor" && !record.contains(QStringLiteral("Color")) ? QStringLiteral("Green")
                                                                                          : found;
}

// Reads the key as it stands, without the aliases that value() tries. Blanks around the text are
// ignored, so " SIM " is true, while "0", "false" and "2" are all false whatever the fallback.
bool boolValue(const Row &record, const QString &field, bool fallback)
{
    const QString text = record.value(field).trimmed();
    if (text.isEmpty()) {
        return fallback;
    }
    return entitySameCode(text, QStringLiteral("1")) || entitySameCode(text, QStringLiteral("true"))
        || entitySameCode(text, QStringLiteral("sim"));
}

// Builds the row in three layers: the fields under their own names, the same texts again under the
// aliases, then the type and the flags. The type has to come last, because the field loop has
// already put the form's text under "Tipo_Entidade" and the draft's type must replace it.
Row values(const Draft &draft)
{
    Row out;
    for (const QString &field : fieldNames()) {
        out.insert(field, draft.texts.value(field));
    }
    // Alias first, field second. A "Localidade" of "Porto" therefore goes out as "District" as
    // well, and "Entidade" goes out under two more names. The names pass through fromLatin1(), so
    // they must stay within Latin-1.
    const QList<std::pair<const char *, const char *>> aliases{
        {"Codigo", "Entidade"},     {"Entity", "Entidade"},        {"Name", "Nome"},
        {"Alias", "Alias"},         {"Country", "Pais"},           {"Activity", "Actividade"},
        {"VatNumber", "Contribuinte"}, {"Address", "Morada1"},     {"Number", "Numero"},
        {"Address_", "Morada2"},    {"District", "Localidade"},    {"State", "Estado"},
        {"City", "Municipio"},      {"StateRegistration", "Inscricao_Estadual"},
        {"MunicipalRegistration", "Inscricao_Municipal"},          {"ZipCode", "Codigo_Postal"},
        {"Zip", "Descricao_Postal"}, {"Contact", "Nome_Contacto"}, {"Phone", "Telefone"},
        {"Mobile", "Telemovel"},    {"Fax", "Fax"},                {"Email", "E_Mail"},
        {"Note", "Observacoes"}};
    for (const auto &[alias, field] : aliases) {
        out.insert(QString::fromLatin1(alias), draft.texts.value(QString::fromLatin1(field)));
    }
    // A new customer is saved as "C" whatever type the draft carries.
    const QString type = draft.isNew ? QStringLiteral("C") : draft.type;
    out.insert(QStringLiteral("Type"), type);
    out.insert(QStringLiteral("Tipo_Entidade"), type);
    out.insert(QStringLiteral("Activo"), draft.active ? QStringLiteral("1") : QStringLiteral("0"));
    out.insert(QStringLiteral("Privado"), draft.isPrivate ? QStringLiteral("1") : QStringLiteral("0"));
    return out;
}

QList<LookupValue> parseLookup(const Rows &rows, const QStringList &codeKeys, const QStringList &labelKeys)
{
    QList<LookupValue> out;
    for (const Row &row : rows) {
        // A row without a code is dropped, since nothing could be stored for it when picked. A row
        // with code " 2 " and no label becomes the item ("2", "2").
        const QString code = row.firstNonBlank(codeKeys).trimmed();
        if (code.isEmpty()) {
            continue;
        }
        const QString label = row.firstNonBlank(labelKeys).trimmed();
        out.append(LookupValue{code, label.isEmpty() ? code : label});
    }
    return out;
}

// Keeps a stored code visible while its list is still unread or when the list does not offer it.
// With PT and ES in the list, "fr " gives fr, PT, ES, while "pt" returns the list unchanged.
QList<LookupValue> withCurrent(const QList<LookupValue> &list, const QString &current)
{
    const QString code = current.trimmed();
    if (code.isEmpty()) {
        return list;
    }
    for (const LookupValue &item : list) {
        if (entitySameCode(item.code, code)) {
            return list;
        }
    }
    QList<LookupValue> out{LookupValue{code, code}};
    out.append(list);
    return out;
}

const QList<ListRead> &startLookups()
{
    static const QStringList labels{QStringLiteral("Descricao"), QStringLiteral("Description"), QStringLiteral("Nome"),
                                    QStringLiteral("Name")};
    // The values follow the member order of ListRead: field, action, query, code keys, label keys.
    // Key order matters, as the first non-blank one wins: the list's own column stands before the
    // general "Codigo" and "Code". The company VAT list has label keys of its own and falls back
    // on "Iva" and "Taxa" when a row has no description.
    static const QList<ListRead> listReads{
        {QStringLiteral("Pais"), QStringLiteral("Soap_Jq.Ver_Paises"), QStringLiteral("PT"),
         {QStringLiteral("Pais"), QStringLiteral("PAIS"), QStringLiteral("Country"), QStringLiteral("Codigo"),
          QStringLiteral("Code")},
         labels},
        {QStringLiteral("Actividade"), QStringLiteral("Soap_Jq.Ver_Actividades"), QStringLiteral("PT"),
         {QStringLiteral("Actividade"), QStringLiteral("Atividade"), QStringLiteral("Activity"), QStringLiteral("Codigo"),
          QStringLiteral("Code")},
         labels},
        {QStringLiteral("Tipo_Entidade"), QStringLiteral("Soap_Jq.Ver_Tipos_Entidade"), QStringLiteral("PT"),
         {QStringLiteral("Tipo_Entidade"), QStringLiteral("Tipo"), QStringLiteral("Codigo"), QStringLiteral("Code")},
         labels},
        {QStringLiteral("Tipo_Preco"), QStringLiteral("Soap_Jq.Ver_Tipos_Preco"), QString(),
         {QStringLiteral("Tipo_Preco"), QStringLiteral("Codigo"), QStringLiteral("Code")},
         labels},
        {QStringLiteral("Prazo_Pagamento"), QStringLiteral("Soap_Jq.Ver_Prazos_Pagamento"), QString(),
         {QStringLiteral("Prazo_Pagamento"), QStringLiteral("Codigo"), QStringLiteral("Code")},
         labels},
        {QStringLiteral("Codigo_Iva_Empresa"), QStringLiteral("Soap_Jq.Ver_Ivas_Empresa"), QString(),
         {QStringLiteral("Codigo_Iva_Empresa"), QStringLiteral("Codigo"), QStringLiteral("Code")},
         {QStringLiteral("Descricao"), QStringLiteral("Description"), QStringLiteral("Iva"), QStringLiteral("Taxa")}},
    };
    return listReads;
}

ListRead stateLookup(const QString &country)
{
    return {QStringLiteral("Estado"),
            QStringLiteral("Soap_Jq.Ver_Estados"),
            country,
            {QStringLiteral("Estado"), QStringLiteral("State"), QStringLiteral("Codigo"), QStringLiteral("Code")},
            {QStringLiteral("Descricao"), QStringLiteral("Description"), QStringLiteral("Nome"), QStringLiteral("Name")}};
}

// Both codes travel in one query, joined by a bar: country "BR" and state "SP" ask for "BR|SP".
ListRead cityLookup(const QString &country, const QString &state)
{
    return {QStringLiteral("Municipio"),
            QStringLiteral("Soap_Jq.Ver_Municipios"),
            country + QLatin1Char('|') + state,
            {QStringLiteral("Municipio"), QStringLiteral("Cidade"), QStringLiteral("City"), QStringLiteral("Codigo"),
             QStringLiteral("Code")},
            {QStringLiteral("Descricao"), QStringLiteral("Description"), QStringLiteral("Nome"), QStringLiteral("Name")}};
}

// The "viesNote" text must contain "(VIES):" in each language, because withoutViesNote() finds the
// line again only by that mark.
QString viesNote(const PosText &texts, const QString &country, const QString &taxId)
{
    return texts.ui(QStringLiteral("viesNote"),
                    {{QStringLiteral("number"),
                      EntityTaxIdService::countryCode(country) + EntityTaxIdService::normalize(country, taxId)}});
}

// Removes whole lines and keeps the others in order, including blank ones between them; only the
// two ends of the result are trimmed.
QString withoutViesNote(const QString &notes)
{
    QStringList kept;
    for (const QString &line : notes.split(QLatin1Char('\n'))) {
        if (!entityViesLine(line)) {
            kept.append(line);
        }
    }
    return kept.join(QLatin1Char('\n')).trimmed();
}

QString withViesNote(const QString &notes, const QString &note)
{
    // Looks for the exact note anywhere in the text, so adding the same one twice changes nothing.
    // A note with another number is not recognised and would be added below the old one;
    // withoutViesNote() is what takes the old one out.
    if (notes.contains(note)) {
        return notes;
    }
    return notes.trimmed().isEmpty() ? note : notes.trimmed() + QLatin1Char('\n') + note;
}

// Counts only the digits 0 to 9, so separators and blanks do not use up the ten allowed. "1234-567
// 89012" reaches its eleventh digit at the final "2" minus one place, giving the code "1234-567
// 890"; with "Porto" as description the rest becomes "12 Porto". The returned code has ten digits,
// so splitting it again yields nothing.
std::optional<std::pair<QString, QString>> splitPostal(const QString &postalCode, const QString &description)
{
    int digits = 0;
    for (qsizetype i = 0; i < postalCode.size(); ++i) {
        const QChar c = postalCode.at(i);
        if (c < u'0' || c > u'9') {
            continue;
        }
        // i is the position of the eleventh digit itself, so left(i) ends just before it and
        // mid(i) starts with it.
        if (++digits == 11) {
            QString code = postalCode.left(i);
            while (!code.isEmpty() && code.back().isSpace()) {
                code.chop(1);
            }
            QStringList parts;
            // Empty parts are left out so that the joining blank appears only between two real
            // texts.
            for (const QString &part : {postalCode.mid(i).trimmed(), description.trimmed()}) {
                if (!part.isEmpty()) {
                    parts.append(part);
                }
            }
            return std::make_pair(code, parts.join(QLatin1Char(' ')));
        }
    }
    return std::nullopt;
}

} // namespace PosEntityRecord
