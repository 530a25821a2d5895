#pragma once

#include "controls/table_column.h"
#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/ui/record_table_model.h"

#include <QList>

// The rows of one sub-record tab (or of a contact's ways of being reached): the tab's data
// columns, then the action column that a delegate draws.
class APP_EXPORT EntityTabTableModel final : public RecordTableModel<Row>
{
public:
    explicit EntityTabTableModel(QObject *parent = nullptr);

    // Shows `rows` under the columns of `tab` (1 to 8, or 10).
    void show(int tab, Rows rows);
    int tab() const { return m_tab; }
    // The index of the action column.
    int actionColumn() const { return int(m_columns.size()); }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    int columns() const override { return int(m_columns.size()) + 1; }
    QVariant cell(const Row &row, int column, int role) const override;

private:
    int m_tab = 0;
    QList<TableColumn> m_columns;
};
