#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/ui/record_table_model.h"

#include <QStringList>

// A section of a repair as a table: its columns are every visible key of its rows, each
// once, in the order the keys first occur; a row without a key shows an empty cell.
class APP_EXPORT KivoRepairTableModel final : public RecordTableModel<Row>
{
public:
    explicit KivoRepairTableModel(QObject *parent = nullptr);

    void setRows(const Rows &rows);
    const QStringList &keys() const { return m_keys; }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    int columns() const override { return int(m_keys.size()); }
    QVariant cell(const Row &record, int column, int role) const override;

private:
    QStringList m_keys;
};
