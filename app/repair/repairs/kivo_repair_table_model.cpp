/*
 * Turns a section's rows into a table whose columns come from the data itself. setRows() collects
 * the keys into m_keys, and the header and cell methods look their column up there, so a caption
 * and the values under it share one key.
 */
#include "repair/repairs/kivo_repair_table_model.h"

#include "repair/repairs/kivo_repair_sections.h"

#include <QSet>

KivoRepairTableModel::KivoRepairTableModel(QObject *parent)
    : RecordTableModel<Row>(parent)
{
}

void KivoRepairTableModel::setRows(const Rows &rows)
{
    QStringList keys;
    QSet<QString> seen;
    for (const Row &row : rows) {
        for (const auto &[key, value] : row) {
            // The set only tells whether a key was met; the list keeps the order. Rows with keys
            // A, B and then B, C give columns A, B, C.
            if (KivoRepairSections::visible(key) && !seen.contains(key)) {
                seen.insert(key);
                keys.append(key);
            }
        }
    }
    // The columns change with the rows, so both go in one reset.
    beginResetModel();
    m_keys = std::move(keys);
    endResetModel();
    replaceAll(rows);
}

QVariant KivoRepairTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_keys.size()) {
        return RecordTableModel<Row>::headerData(section, orientation, role);
    }
    return KivoRepairSections::caption(m_keys.at(section));
}

QVariant KivoRepairTableModel::cell(const Row &record, int column, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    return KivoRepairSections::valueText(m_keys.at(column), record.value(m_keys.at(column)));
}
