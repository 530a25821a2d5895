#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>

// The rows of a current account, each with "Subtotal": the running balance of debits less
// credits after that row, exact to the ten-thousandth ("-1234.5000"). One amount that does
// not read fails the whole list with FormatError.
APP_EXPORT QList<Row> currentAccountRows(const QList<Row> &rows);
