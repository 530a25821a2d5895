#pragma once

#include "controls/table_column.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>

// A cell of the catalogue's and the categories' lists: an active flag reads "Sim" or "Não",
// anything else as it is.
APP_EXPORT QString catalogListCell(const Row &row, const TableColumn &column);
