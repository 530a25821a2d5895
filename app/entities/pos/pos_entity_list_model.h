#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/ui/record_table_model.h"

#include <QString>

// The customers found by the point-of-sale search: name and tax id, then the edit and select
// actions of each line.
class APP_EXPORT PosEntityListModel final : public RecordTableModel<Row>
{
public:
    enum Column { Name, TaxId, Edit, Select, ColumnCount };

    explicit PosEntityListModel(QObject *parent = nullptr);
    void setActionTexts(QString edit, QString select);

    // "Nome", else "Descricao", else empty; "Contribuinte", else "VatNumber", else empty.
    static QString title(const Row &row);
    static QString subtitle(const Row &row);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    int columns() const override { return ColumnCount; }
    QVariant cell(const Row &row, int column, int role) const override;

private:
    QString m_edit;
    QString m_select;
};
