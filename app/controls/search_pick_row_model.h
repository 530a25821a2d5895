#pragma once

#include "controls/table_column.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QAbstractListModel>
#include <QList>

// The rows of the search-and-pick dialog as list entries: the first column's value is the
// title, the other non-empty values joined by " · " the subtitle; a numeric column's value is an
// amount, written in the company's format.
class APP_EXPORT SearchPickRowModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { SubtitleRole = Qt::UserRole + 1, SelectedRole };

    explicit SearchPickRowModel(QList<TableColumn> columns, QObject *parent = nullptr);

    void setRows(Rows rows, int selected);
    void setSelected(int selected);
    const Rows &rows() const { return m_rows; }
    int selected() const { return m_selected; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<TableColumn> m_columns;
    Rows m_rows;
    int m_selected = -1;
};
