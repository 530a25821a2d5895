/*
 * Serves a table from the base model's rows: the text columns come from a list of titles and
 * row-to-text functions, and one untitled, textless column after them is left for the row buttons.
 */
#include "office/catalogue/panels/catalog_panel_row_model.h"

CatalogPanelRowModel::CatalogPanelRowModel(QObject *parent)
    : RecordTableModel<Row>(parent)
{
}

void CatalogPanelRowModel::setColumns(QList<CatalogPanelColumn> columns, QStringList buttons)
{
    // Columns and buttons change together inside a reset, since the column count depends on
    // m_columns.
    beginResetModel();
    m_columns = std::move(columns);
    m_buttons = std::move(buttons);
    endResetModel();
}

int CatalogPanelRowModel::columns() const
{
    return int(m_columns.size()) + 1;
}

QVariant CatalogPanelRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return RecordTableModel<Row>::headerData(section, orientation, role);
    }
    // With nine text columns, section 9 is the button column and gets an empty title.
    return section < m_columns.size() ? m_columns.at(section).title : QString();
}

QVariant CatalogPanelRowModel::cell(const Row &record, int column, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    if (column < m_columns.size()) {
        const CatalogPanelColumn &spec = m_columns.at(column);
        return spec.text ? spec.text(record) : QString();
    }
    return {};
}
