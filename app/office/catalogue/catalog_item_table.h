#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Digits a number field of the item editor accepts: `precision` in all, `scale` of them
// after the decimal mark.
struct APP_EXPORT CatalogNumericSpec
{
    int precision = 0;
    int scale = 0;

    bool operator==(const CatalogNumericSpec &other) const = default;
};

// One of the item's text fields, as the editor keeps, shows and sends it.
struct APP_EXPORT CatalogFieldSpec
{
    enum class Kind { text, longText, number, plainNumber, valueList, orderList, colour };
    // Where a field stands; none for the fields kept only to be sent back.
    struct Place
    {
        int tab = 0;
        int panel = 0;
        int row = 0;
    };

    QString name;
    std::optional<Place> place;
    QString label;
    Kind kind = Kind::text;
    std::optional<CatalogNumericSpec> numeric;
    bool required = false;
    bool readOnly = false;         // never editable
    bool readOnlyWhenStored = false; // editable only for a new item
    int maxLength = 0;             // 0: no limit
    QString hint;                  // small print beside the field
    int list = -1;                 // index of its value list, -1 for none
    QString fallback;              // text of a blank field at open
    bool sentForService = true;    // false: left out of a service item's values
};

// One of the item's flags.
struct APP_EXPORT CatalogFlagSpec
{
    QString name;
    CatalogFieldSpec::Place place;
    QString label;
    bool fallback = false; // value when the row has none
};

// One value-list request and how its rows are read.
struct APP_EXPORT CatalogLookupSpec
{
    QString action;
    QString query;
    QStringList codeKeys;
    QStringList labelKeys;
};

// The item editor's tables (assets/catalogue/catalog_item_fields.json): the fields in the
// order they are kept and sent, the flags, the value-list requests in the order they are made
// and the tab titles by index.
class APP_EXPORT CatalogItemTable
{
public:
    static const CatalogItemTable &get();
    // Reads the tables from JSON text; an empty table when the text does not read.
    static CatalogItemTable fromJson(const QByteArray &json);

    const QList<CatalogFieldSpec> &fields() const { return m_fields; }
    const QList<CatalogFlagSpec> &flags() const { return m_flags; }
    const QList<CatalogLookupSpec> &lookups() const { return m_lookups; }
    QString tabTitle(int index) const { return m_tabs.value(index); }
    int tabCount() const { return int(m_tabs.size()); }

    const CatalogFieldSpec *field(const QString &name) const;
    std::optional<CatalogNumericSpec> numericSpec(const QString &name) const;

private:
    QList<CatalogFieldSpec> m_fields;
    QList<CatalogFlagSpec> m_flags;
    QList<CatalogLookupSpec> m_lookups;
    QStringList m_tabs;
};
