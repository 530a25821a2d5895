#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/ui/record_table_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The rows of one sub-tab of the point-of-sale customer editor: one column per label, each
// showing the first of its keys with a value, as it came.
class APP_EXPORT PosEntityTabModel final : public RecordTableModel<Row>
{
public:
    struct Column
    {
        QString label;
        QStringList keys;
    };
    // The columns of tab 1, 2, 3, 8 or 9.
    static QList<Column> columnsOf(int tab);

    explicit PosEntityTabModel(QObject *parent = nullptr);
    // Column headers are shown through `caption` (a column's label is its key).
    void setCaption(std::function<QString(const QString &)> caption) { m_caption = std::move(caption); }
    void show(int tab, Rows rows);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    int columns() const override { return int(m_columns.size()); }
    QVariant cell(const Row &row, int column, int role) const override;

private:
    QList<Column> m_columns;
    std::function<QString(const QString &)> m_caption;
};
