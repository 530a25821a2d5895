#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/ui/record_table_model.h"

#include <QStringList>

// The repairs list: six columns, each the first of its keys present and non-empty.
class APP_EXPORT KivoRepairListModel final : public RecordTableModel<Row>
{
public:
    enum Column { Repair, Customer, Equipment, State, Entry, Forecast, ColumnCount };

    explicit KivoRepairListModel(QObject *parent = nullptr);

    // The value of the first key whose value is present and not empty, as received (spaces
    // count as a value).
    static QString value(const Row &row, const QStringList &keys);
    // The keys of a column, in the order they are tried.
    static const QStringList &keys(int column);
    // The repair number a row opens, or empty when it names none.
    static QString repairId(const Row &row);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    int columns() const override { return ColumnCount; }
    QVariant cell(const Row &record, int column, int role) const override;
};
