/*
 * Holds the fields, titles and numeric flags of a table of rows, and answers header and cell
 * requests from them by column position.
 */
#include "office/catalogue/panels/catalog_account_model.h"

CatalogAccountModel::CatalogAccountModel(QObject *parent)
    : RecordTableModel<Row>(parent)
{
}

void CatalogAccountModel::setColumns(QStringList fields, QStringList titles, QList<bool> numeric)
{
    // The reset encloses all three moves, so that views drop what they know of the old columns and
    // ask again once the lists agree.
    beginResetModel();
    m_fields = std::move(fields);
    m_titles = std::move(titles);
    m_numeric = std::move(numeric);
    endResetModel();
}

QVariant CatalogAccountModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_fields.size()) {
        return RecordTableModel<Row>::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        // value() gives an empty title when the list is shorter than m_fields, where at() would be
        // out of range.
        return m_titles.value(section);
    }
    if (role == Qt::TextAlignmentRole && m_numeric.value(section)) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant CatalogAccountModel::cell(const Row &record, int column, int role) const
{
    if (column >= m_fields.size()) {
        return {};
    }
    const QString &field = m_fields.at(column);
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        return m_display ? m_display(field, record.value(field)) : record.value(field);
    }
    if (role == Qt::TextAlignmentRole && m_numeric.value(column)) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}
