#pragma once

#include "controls/table_column.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>

// The columns of a list whose module has no column set of its own: one plain column per
// field of `row` (its first row), "Total" apart.
APP_EXPORT QList<TableColumn> plainColumns(const Row &row);
