/*
 * Loads the tables that describe the item editor from a JSON resource. get() parses it once and
 * shares the result; fromJson() keeps fields, flags and lookups in the order of their JSON arrays,
 * while tab titles are placed by their index. Missing or mistyped values fall back to defaults
 * instead of failing the load. field() and numericSpec() then search the loaded fields by name.
 */
#include "office/catalogue/catalog_item_table.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString catalogItemTablePath = QStringLiteral(":/assets/catalogue/catalog_item_fields.json");

// The match is exact and case-sensitive. An unknown or missing kind gives no value, which
// fromJson() turns into a plain text field.
std::optional<CatalogFieldSpec::Kind> catalogKindOf(const QString &text)
{
    using Kind = CatalogFieldSpec::Kind;
    static const QList<std::pair<QString, Kind>> kinds{
        {QStringLiteral("text"), Kind::text},           {QStringLiteral("longText"), Kind::longText},
        {QStringLiteral("number"), Kind::number},       {QStringLiteral("plainNumber"), Kind::plainNumber},
        {QStringLiteral("valueList"), Kind::valueList}, {QStringLiteral("orderList"), Kind::orderList},
        {QStringLiteral("colour"), Kind::colour}};
    for (const auto &[name, kind] : kinds) {
        if (name == text) {
            return kind;
        }
    }
    return std::nullopt;
}

// A missing or non-numeric entry counts as 0. A flag without a tab therefore lands on tab 0,
// whereas fromJson() gives a field without one no place at all.
CatalogFieldSpec::Place catalogPlaceOf(const QJsonObject &object)
{
    return CatalogFieldSpec::Place{object.value(QStringLiteral("tab")).toInt(), object.value(QStringLiteral("panel")).toInt(),
                                   object.value(QStringLiteral("row")).toInt()};
}

QStringList catalogTextsOf(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &item : value.toArray()) {
        out.append(item.toString());
    }
    return out;
}
} // namespace

const CatalogItemTable &CatalogItemTable::get()
{
    // Built on first use, once even with several threads, and kept until the program ends, so
    // pointers from field() stay good. If the resource does not open, the table is empty for the
    // whole run.
    static const CatalogItemTable table = [] {
        QFile file(catalogItemTablePath);
        return file.open(QIODevice::ReadOnly) ? fromJson(file.readAll()) : CatalogItemTable();
    }();
    return table;
}

CatalogItemTable CatalogItemTable::fromJson(const QByteArray &json)
{
    // Text that is not a JSON object becomes an empty object here, so none of the loops below run.
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    CatalogItemTable table;
    for (const QJsonValue &value : root.value(QStringLiteral("fields")).toArray()) {
        const QJsonObject object = value.toObject();
        CatalogFieldSpec field;
        field.name = object.value(QStringLiteral("name")).toString();
        if (object.contains(QStringLiteral("tab"))) {
            field.place = catalogPlaceOf(object);
        }
        field.label = object.value(QStringLiteral("label")).toString();
        field.kind = catalogKindOf(object.value(QStringLiteral("kind")).toString()).value_or(CatalogFieldSpec::Kind::text);
        const QJsonArray numeric = object.value(QStringLiteral("numeric")).toArray();
        // [10, 2] becomes 10 digits in all with 2 decimals; an array of another length leaves
        // `numeric` unset.
        if (numeric.size() == 2) {
            field.numeric = CatalogNumericSpec{numeric.at(0).toInt(), numeric.at(1).toInt()};
        }
        field.required = object.value(QStringLiteral("required")).toBool();
        const QString readOnly = object.value(QStringLiteral("readOnly")).toString();
        field.readOnly = readOnly == u"always";
        field.readOnlyWhenStored = readOnly == u"stored";
        field.maxLength = object.value(QStringLiteral("maxLength")).toInt();
        field.hint = object.value(QStringLiteral("hint")).toString();
        field.list = object.value(QStringLiteral("list")).toInt(-1);
        field.fallback = object.value(QStringLiteral("default")).toString();
        field.sentForService = object.value(QStringLiteral("service")).toBool(true);
        table.m_fields.append(field);
    }
    for (const QJsonValue &value : root.value(QStringLiteral("flags")).toArray()) {
        const QJsonObject object = value.toObject();
        table.m_flags.append(CatalogFlagSpec{object.value(QStringLiteral("name")).toString(), catalogPlaceOf(object),
                                             object.value(QStringLiteral("label")).toString(),
                                             object.value(QStringLiteral("default")).toBool()});
    }
    for (const QJsonValue &value : root.value(QStringLiteral("lookups")).toArray()) {
        const QJsonObject object = value.toObject();
        table.m_lookups.append(CatalogLookupSpec{object.value(QStringLiteral("action")).toString(),
                                                 object.value(QStringLiteral("query")).toString(),
                                                 catalogTextsOf(object.value(QStringLiteral("codeKeys"))),
                                                 catalogTextsOf(object.value(QStringLiteral("labelKeys")))});
    }
    for (const QJsonValue &value : root.value(QStringLiteral("tabs")).toArray()) {
        const QJsonObject object = value.toObject();
        const int index = object.value(QStringLiteral("index")).toInt(-1);
        // A missing index reads as -1 and is skipped, and the upper bound limits how far one entry
        // can grow the list. With an empty list, index 3 adds four blank titles and fills the
        // last.
        if (index >= 0 && index < 32) {
            while (table.m_tabs.size() <= index) {
                table.m_tabs.append(QString());
            }
            table.m_tabs[index] = object.value(QStringLiteral("title")).toString();
        }
    }
    return table;
}

const CatalogFieldSpec *CatalogItemTable::field(const QString &name) const
{
    // With a duplicate name the first entry wins. The pointer leads into m_fields, so it lasts
    // only as long as this table.
    for (const CatalogFieldSpec &field : m_fields) {
        if (field.name == name) {
            return &field;
        }
    }
    return nullptr;
}

std::optional<CatalogNumericSpec> CatalogItemTable::numericSpec(const QString &name) const
{
    const CatalogFieldSpec *found = field(name);
    // Empty both for an unknown name and for a field without digit limits.
    return found ? found->numeric : std::nullopt;
}
