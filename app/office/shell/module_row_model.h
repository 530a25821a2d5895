#pragma once

#include "controls/table_column.h"
#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/ui/record_table_model.h"

#include <QList>

class OfficeModule;

// The rows of a module's list under that module's columns, each cell in the module's words.
// The module outlives the model (both live as long as their workspace).
class APP_EXPORT ModuleRowModel final : public RecordTableModel<Row>
{
    Q_OBJECT
public:
    enum Role { SortRole = Qt::UserRole };

    explicit ModuleRowModel(const OfficeModule &module, QObject *parent = nullptr);
    // The module's cells under the given columns (its own with more, or plainColumns()).
    ModuleRowModel(const OfficeModule &module, QList<TableColumn> columns, QObject *parent = nullptr);

    const QList<TableColumn> &tableColumns() const { return m_columns; }
    // A module that deletes its rows ends with a 90 px delete column after its table
    // columns; -1 elsewhere.
    int deleteColumn() const { return m_deletes ? int(m_columns.size()) : -1; }
    void setDeleteText(const QString &text);
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    int columns() const override { return int(m_columns.size()) + (deleteColumn() >= 0 ? 1 : 0); }
    QVariant cell(const Row &row, int column, int role) const override;

private:
    const OfficeModule *m_module = nullptr;
    QList<TableColumn> m_columns;
    bool m_deletes = false;
    QString m_deleteText = QStringLiteral("Eliminar");
};
