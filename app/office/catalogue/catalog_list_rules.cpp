/*
 * Picks a column's text from a row; a column with an Activo or Ativo key turns 1, true and sim, in
 * any case, into Sim and everything else, blank included, into Não.
 */
#include "office/catalogue/catalog_list_rules.h"

QString catalogListCell(const Row &row, const TableColumn &column)
{
    const QString value = firstText(row, column.keys);
    if (column.keys.contains(QStringLiteral("Activo")) || column.keys.contains(QStringLiteral("Ativo"))) {
        const QString lower = value.toLower();
        const bool yes = lower == QLatin1String("1") || lower == QLatin1String("true") || lower == QLatin1String("sim");
        return yes ? QStringLiteral("Sim") : QStringLiteral("Não");
    }
    return value;
}
