#pragma once

#include "controls/table_column.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QString>
#include <QStringList>

// The column set of a module (2, 5, 6, 7 and 9 have their own; others none).
APP_EXPORT const QList<TableColumn> &moduleColumns(int module);
// The text of one cell of `module`'s table.
APP_EXPORT QString tableValue(const Row &row, const TableColumn &column, int module);
