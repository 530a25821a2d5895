/*
 * Feeds the sub-record table with the columns of the current tab, plus an action column at the
 * index just past them. That column has no text or header of its own; only a tooltip is given for
 * it here.
 */
#include "entities/office/entity_tab_table_model.h"

#include "entities/entity_form_tabs.h"

#include <QFont>

EntityTabTableModel::EntityTabTableModel(QObject *parent)
    : RecordTableModel<Row>(parent)
{
}

void EntityTabTableModel::show(int tab, Rows rows)
{
    // Columns depend only on the tab, so the same tab just gets new rows and the view is spared a
    // full reset.
    if (tab != m_tab) {
        beginResetModel();
        m_tab = tab;
        m_columns = EntityFormTabs::columns(tab);
        endResetModel();
    }
    replaceAll(std::move(rows));
}

QVariant EntityTabTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // `>` rather than `>=` lets the action column through: with 4 data columns, section 4 is still
    // handled here.
    if (orientation != Qt::Horizontal || section < 0 || section > m_columns.size()) {
        return RecordTableModel<Row>::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        return section < m_columns.size() ? m_columns.at(section).label : QString();
    }
    if (role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

QVariant EntityTabTableModel::cell(const Row &row, int column, int role) const
{
    // Must come before the lookup at the end, since `m_columns` has no entry at this index.
    if (column == m_columns.size()) {
        if (role == Qt::ToolTipRole) {
            return m_tab == 6 ? QStringLiteral("Abrir ficheiro / Eliminar ficheiro") : QStringLiteral("Alterar registo");
        }
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    // The tooltip repeats the cell's text, so a value cut off by a narrow column can still be
    // read.
    return EntityFormTabs::cellText(row, m_columns.at(column));
}
