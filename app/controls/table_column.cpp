/*
 * Picks a row's display text by trying its keys in order of preference.
 */
#include "controls/table_column.h"

QString firstText(const Row &row, const QStringList &keys)
{
    for (const QString &key : keys) {
        const QString value = row.value(key).trimmed();
        if (!value.isEmpty()) {
            return value;
        }
    }
    return QString();
}
