#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QString>

// What each cell of the lines table shows for a line, without widgets.
namespace DocumentLineCells {

enum Column { number, type, reference, description, quantity, price, discount, vatRate, product, buttons, count };

// Number, type label, reference and description as they are; quantity with three decimals,
// price, discount and rate with two (a value that does not read shows as received, an empty
// one "—"); quantity × price without sign and with thousands grouped.
APP_EXPORT QString text(const Row &line, int column, const QList<LookupValue> &lineTypes);
// The label of the line's type ("Tipo", else "Tipo_Linha") in `lineTypes`, ignoring case;
// empty when the line has none or the list does not know it.
APP_EXPORT QString lineTypeDescription(const Row &line, const QList<LookupValue> &lineTypes);
// The fixed widths of the columns; 0 for the two that share what is left (2 : 4).
APP_EXPORT int fixedWidth(int column);

} // namespace DocumentLineCells
