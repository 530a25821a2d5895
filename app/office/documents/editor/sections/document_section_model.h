#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/ui/record_table_model.h"

#include <QList>
#include <QString>

#include <functional>

// The rows of one list that hangs off a document (taxes, import records) under columns
// that each say how a row's cell reads and whether it is aligned as a number.
class APP_EXPORT DocumentSectionModel final : public RecordTableModel<Row>
{
    Q_OBJECT
public:
    struct Column
    {
        QString title;
        std::function<QString(const Row &)> text;
        bool numeric = false;
    };

    explicit DocumentSectionModel(QList<Column> columns, QObject *parent = nullptr);

    QString text(int row, int column) const;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    int columns() const override { return int(m_columns.size()); }
    QVariant cell(const Row &row, int column, int role) const override;

private:
    QList<Column> m_columns;
};
