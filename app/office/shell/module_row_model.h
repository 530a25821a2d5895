#pragma once

#include "office/shell/module_columns.h"
#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/ui/record_table_model.h"

#include <QList>

// The rows of a module's list under that module's columns.
class APP_EXPORT ModuleRowModel final : public RecordTableModel<Row>
{
    Q_OBJECT
public:
    enum Role { SortRole = Qt::UserRole };

    explicit ModuleRowModel(int module, QObject *parent = nullptr);
    // For a module without a column set of its own: the given columns.
    ModuleRowModel(int module, QList<TableColumn> columns, QObject *parent = nullptr);
    // One plain column per field of `row`, for modules whose own list is not built yet.
    static QList<TableColumn> columnsOf(const Row &row);

    int module() const { return m_module; }
    const QList<TableColumn> &tableColumns() const { return m_columns; }
    // The customer/supplier list's columns: a cell takes a later key only when the earlier
    // key is absent from the row.
    static QList<TableColumn> entityColumns();
    // Documents end with a 90 px delete column after their table columns; -1 elsewhere.
    int deleteColumn() const { return m_module == 2 ? int(m_columns.size()) : -1; }
    void setDeleteText(const QString &text);
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    int columns() const override { return int(m_columns.size()) + (deleteColumn() >= 0 ? 1 : 0); }
    QVariant cell(const Row &row, int column, int role) const override;

private:
    int m_module = 0;
    QList<TableColumn> m_columns;
    QString m_deleteText = QStringLiteral("Eliminar");
};
