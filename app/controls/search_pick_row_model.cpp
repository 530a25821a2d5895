/*
 * Serves rows to the list view as a title, a subtitle and a selected flag, with the text worked
 * out on each request. The selection is an index into the current rows, so setRows() replaces both
 * together, while setSelected() only moves the mark.
 */
#include "controls/search_pick_row_model.h"

#include "core/numbers/office_number.h"

namespace {
// An amount column reads as every office amount does ("1 234,50"); a text that is not a number
// stays as it came.
QString cellText(const TableColumn &column, const Row &row)
{
    // An empty amount is not formatted, so it stays empty and the subtitle can leave it out.
    const QString value = column.value(row);
    return column.numeric && !value.isEmpty() ? OfficeNumber::documentSearchAmount(value) : value;
}
} // namespace

SearchPickRowModel::SearchPickRowModel(QList<TableColumn> columns, QObject *parent)
    : QAbstractListModel(parent)
    , m_columns(std::move(columns))
{
}

void SearchPickRowModel::setRows(Rows rows, int selected)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_selected = selected;
    endResetModel();
}

void SearchPickRowModel::setSelected(int selected)
{
    const int before = m_selected;
    m_selected = selected;
    for (int row : {before, selected}) {
        // Only the row that loses the mark and the one that gains it are repainted; -1, meaning no
        // selection, is skipped.
        if (row >= 0 && row < m_rows.size()) {
            Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
        }
    }
}

int SearchPickRowModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: entries have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SearchPickRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return m_columns.isEmpty() ? QString() : cellText(m_columns.constFirst(), row);
    case SubtitleRole: {
        QStringList parts;
        for (qsizetype i = 1; i < m_columns.size(); ++i) {
            const QString value = cellText(m_columns.at(i), row);
            // Blank values are skipped so that no separator stands alone: "A", "" and "B" give "A
            // · B".
            if (!value.isEmpty()) {
                parts.append(value);
            }
        }
        return parts.join(QStringLiteral(" · "));
    }
    case SelectedRole:
        return index.row() == m_selected;
    default:
        return {};
    }
}
