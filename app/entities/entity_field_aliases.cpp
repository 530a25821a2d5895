/*
 * Finds a field's text in a row that may carry it under another name. The field's own text wins;
 * failing that, a fixed table leads from the current name to its older ones, and the first of
 * those in the row answers. The table is keyed by current names, so asking for "Descricao" looks
 * up just that name.
 */
#include "entities/entity_field_aliases.h"

#include <QHash>
#include <QStringList>

namespace {

// Older names of a field, tried in order, each only when the earlier one is absent.
QStringList entityOlderNames(const QString &field)
{
    static const QHash<QString, QStringList> older{
        {QStringLiteral("Entidade"), {QStringLiteral("Codigo"), QStringLiteral("Entity")}},
        {QStringLiteral("Nome"), {QStringLiteral("Descricao"), QStringLiteral("Name")}},
        {QStringLiteral("Contribuinte"), {QStringLiteral("VatNumber"), QStringLiteral("NIF")}},
        {QStringLiteral("Pais"), {QStringLiteral("Country")}},
        {QStringLiteral("Actividade"), {QStringLiteral("Activity")}},
        {QStringLiteral("Tipo_Entidade"), {QStringLiteral("Type")}},
        {QStringLiteral("Cor"), {QStringLiteral("Color")}},
        {QStringLiteral("Morada1"), {QStringLiteral("Morada"), QStringLiteral("Address")}},
        {QStringLiteral("Morada2"), {QStringLiteral("Address_")}},
        {QStringLiteral("Localidade"), {QStringLiteral("District")}},
        {QStringLiteral("Estado"), {QStringLiteral("State")}},
        {QStringLiteral("Municipio"), {QStringLiteral("City")}},
        {QStringLiteral("Codigo_Postal"), {QStringLiteral("ZipCode"), QStringLiteral("CP")}},
        {QStringLiteral("Descricao_Postal"), {QStringLiteral("Zip")}},
        {QStringLiteral("Nome_Contacto"), {QStringLiteral("Contact")}},
        {QStringLiteral("Telefone"), {QStringLiteral("Phone")}},
        {QStringLiteral("Telemovel"), {QStringLiteral("Mobile")}},
        {QStringLiteral("E_Mail"), {QStringLiteral("Email")}},
        {QStringLiteral("Observacoes"), {QStringLiteral("Note")}},
        {QStringLiteral("Codigo_Iva_Empresa"), {QStringLiteral("IVA_Empresa")}},
        {QStringLiteral("Inscricao_Estadual"), {QStringLiteral("StateRegistration")}},
        {QStringLiteral("Inscricao_Municipal"), {QStringLiteral("MunicipalRegistration")}},
    };
    // A field without an entry gives an empty list, so nothing but its own name is tried.
    return older.value(field);
}

} // namespace

namespace EntityFieldAliases {

QString value(const Row &row, const QString &field)
{
    // Only an empty string falls through to the older names; a value made of spaces counts as the
    // field's own.
    const QString own = row.value(field);
    if (!own.isEmpty()) {
        return own;
    }
    for (const QString &name : entityOlderNames(field)) {
        // Presence decides here, not content: with "Nome" empty, "Descricao" present but empty and
        // "Name" holding "Ana", the answer is empty and "Name" is not reached.
        if (row.contains(name)) {
            return row.value(name);
        }
    }
    return {};
}

} // namespace EntityFieldAliases
