#pragma once

#include "controls/table_column.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>

// The rows of a current account, each with "Subtotal": the running balance of debits less
// credits after that row, exact to the ten-thousandth ("-1234.5000"). One amount that does
// not read fails the whole list with FormatError.
APP_EXPORT QList<Row> currentAccountRows(const QList<Row> &rows);

// The columns of the current account's list, the line actions apart.
APP_EXPORT const QList<TableColumn> &currentAccountColumns();
// The text of one cell: an amount of nothing is blank, but a balance of nothing reads 0,00.
APP_EXPORT QString currentAccountCell(const Row &row, const TableColumn &column);
