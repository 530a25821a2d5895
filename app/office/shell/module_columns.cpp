/*
 * Builds list columns from a row's field names; a row without fields gives none.
 */
#include "office/shell/module_columns.h"

QList<TableColumn> plainColumns(const Row &row)
{
    QList<TableColumn> out;
    for (const QString &key : row.keys()) {
        if (key != QLatin1String("Total")) {
            out.append(TableColumn{key, {key}, 160, 1, false});
        }
    }
    return out;
}
