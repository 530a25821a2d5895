/*
 * Gives each column of the repairs list a list of candidate keys and shows the first one that has
 * a value, so rows that name their fields differently share one table. The same look-up yields the
 * number used to open a repair.
 */
#include "repair/repairs/kivo_repair_list_model.h"

#include <QList>

KivoRepairListModel::KivoRepairListModel(QObject *parent)
    : RecordTableModel<Row>(parent)
{
}

// A key that is absent and one that is present but empty are both passed over; with no value at
// all the result is an empty string.
QString KivoRepairListModel::value(const Row &row, const QStringList &keys)
{
    for (const QString &key : keys) {
        const QString found = row.value(key);
        if (!found.isEmpty()) {
            return found;
        }
    }
    return {};
}

// `column` must be a valid Column below ColumnCount, as at() does not accept an index outside the
// list.
const QStringList &KivoRepairListModel::keys(int column)
{
    // The order of the lines must follow the Column enum. A row with an empty "Nome" and
    // "Nome_Entidade" set to "Oficina" shows "Oficina" as its customer.
    static const QList<QStringList> all{
        {QStringLiteral("Reparacao"), QStringLiteral("KIVO"), QStringLiteral("Codigo")},
        {QStringLiteral("Nome"), QStringLiteral("Nome_Entidade"), QStringLiteral("Entidade")},
        {QStringLiteral("Descricao"), QStringLiteral("Modelo"), QStringLiteral("Serie")},
        {QStringLiteral("Descricao_Estado"), QStringLiteral("Estado_Descricao"), QStringLiteral("Estado")},
        {QStringLiteral("Data_Inicio")},
        {QStringLiteral("Data_Fim")},
    };
    return all.at(column);
}

// Uses the keys of the first column, so the number opened is the one the clerk sees there.
QString KivoRepairListModel::repairId(const Row &row)
{
    return value(row, keys(Repair));
}

QVariant KivoRepairListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Same order as the Column enum and the key lists; a new column needs an entry in all three.
    static const QStringList titles{QStringLiteral("Reparação"), QStringLiteral("Cliente"),
                                    QStringLiteral("Equipamento"), QStringLiteral("Estado"),
                                    QStringLiteral("Entrada"),    QStringLiteral("Previsão")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles.size()) {
        return titles.at(section);
    }
    return RecordTableModel<Row>::headerData(section, orientation, role);
}

QVariant KivoRepairListModel::cell(const Row &record, int column, int role) const
{
    // The tooltip repeats the cell's text, so a value cut off by its column can still be read in
    // full.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        return value(record, keys(column));
    }
    return {};
}
