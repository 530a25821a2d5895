#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QSet>
#include <QString>

#include <optional>

// One price type of the prices panel and what its editor allows.
struct APP_EXPORT CatalogPriceType
{
    QString code;
    QString label;
    QString start;    // Início given when chosen for a new price
    QString end;      // Fim given likewise
    QString discount; // Desconto given likewise
    bool rangeEditable = true;
    bool priceEditable = true;
    bool discountEditable = true;
    bool datesUsed = false;
    bool datesRequired = false;
    bool wholeNumbers = false;
    bool times = false;
};

// What the price editor holds while open.
struct APP_EXPORT CatalogPriceDraft
{
    bool isNew = true;
    Row row; // the price being changed; empty for a new one
    QString type = QStringLiteral("Q");
    QString start;
    QString end;
    QString price;
    QString discount;
    QString dateStart;
    QString dateEnd;
    QSet<QString> days;
};

// The prices panel's rules, free of widgets: the type and weekday tables, the cells shown,
// the editor's checks in order and the fields it sends.
namespace CatalogPriceRules {

APP_EXPORT const QList<CatalogPriceType> &types();
APP_EXPORT const CatalogPriceType *type(const QString &code);
// The weekday name of a code "1" to "7", else empty.
APP_EXPORT QString dayName(const QString &code);

// A field trimmed, or "" when missing.
APP_EXPORT QString cell(const Row &row, const QString &name);
// Tipo|Inicio.
APP_EXPORT QString key(const Row &row);
// The type label, or Descricao for a type outside the table.
APP_EXPORT QString typeText(const Row &row);
// "Segunda, Sexta" for "1;5": unknown codes and empty parts dropped.
APP_EXPORT QString daysText(const QString &days);
// The filter as the panel applies it: trimmed, any case, over the type, the range, the dates
// and the weekdays.
APP_EXPORT bool passes(const Row &row, const QString &filter);

// The editor opened on `row` (none for a new price).
APP_EXPORT CatalogPriceDraft open(const std::optional<Row> &row);
// Choosing a type: a new price takes the type's values.
APP_EXPORT void applyType(CatalogPriceDraft &draft, const QString &code);
// The first failing check's message, or empty when the draft may be saved.
APP_EXPORT QString check(const CatalogPriceDraft &draft, const Rows &loaded);
// The fields the editor closes with, in the order they are sent.
APP_EXPORT Row result(const CatalogPriceDraft &draft);
// A changed price read back holds what was sent: equal texts, else equal numbers.
APP_EXPORT bool sameAmount(const QString &sent, const QString &read);

} // namespace CatalogPriceRules
