/*
 * Turns rows into table cells through the column list fixed at construction: each column supplies
 * a title, a text function and its alignment. Roles or sections not handled here fall back to the
 * base model for headers and to an empty value for cells.
 */
#include "office/documents/editor/sections/document_section_model.h"

DocumentSectionModel::DocumentSectionModel(QList<Column> columns, QObject *parent)
    : RecordTableModel<Row>(parent)
    , m_columns(std::move(columns))
{
}

QString DocumentSectionModel::text(int row, int column) const
{
    return data(index(row, column)).toString();
}

QVariant DocumentSectionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size()) {
        if (role == Qt::DisplayRole) {
            return m_columns.at(section).title;
        }
        if (role == Qt::TextAlignmentRole) {
            return int((m_columns.at(section).numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
    }
    return RecordTableModel<Row>::headerData(section, orientation, role);
}

QVariant DocumentSectionModel::cell(const Row &row, int column, int role) const
{
    // The column must lie between 0 and columns() - 1, which at() requires.
    const Column &spec = m_columns.at(column);
    if (role == Qt::DisplayRole) {
        // A column without a text function reads as blank; calling an empty std::function would
        // throw.
        return spec.text ? spec.text(row) : QString();
    }
    if (role == Qt::TextAlignmentRole && spec.numeric) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}
