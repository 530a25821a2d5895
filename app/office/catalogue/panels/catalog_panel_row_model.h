#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/ui/record_table_model.h"

#include <QStringList>

#include <functional>

// One text column of an article panel's table: its title and how a row shows in it.
struct APP_EXPORT CatalogPanelColumn
{
    QString title;
    std::function<QString(const Row &)> text;
};

// The rows of the page shown, their text columns and, last, the column of row buttons.
class APP_EXPORT CatalogPanelRowModel : public RecordTableModel<Row>
{
public:
    explicit CatalogPanelRowModel(QObject *parent = nullptr);

    void setColumns(QList<CatalogPanelColumn> columns, QStringList buttons);
    const QStringList &buttons() const { return m_buttons; }
    int buttonColumn() const { return int(m_columns.size()); }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    int columns() const override;
    QVariant cell(const Row &record, int column, int role) const override;

private:
    QList<CatalogPanelColumn> m_columns;
    QStringList m_buttons;
};
