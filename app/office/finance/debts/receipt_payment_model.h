#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/ui/record_table_model.h"

// The payments recorded for the receipt, one line each; a blank cell shows "-".
class APP_EXPORT ReceiptPaymentModel : public RecordTableModel<Row>
{
    Q_OBJECT
public:
    enum Column { valueColumn, descriptionColumn, bankColumn, accountColumn, numberColumn, depositColumn, columnCount_ };

    explicit ReceiptPaymentModel(QObject *parent = nullptr);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    int columns() const override { return columnCount_; }
    QVariant cell(const Row &record, int column, int role) const override;
};
