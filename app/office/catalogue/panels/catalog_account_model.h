/*
 * A table model whose columns are chosen at run time: setColumns() names the fields, and each cell
 * is looked up in its row by field name. An optional display function turns the value into text.
 */
#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "platform/ui/record_table_model.h"

#include <QStringList>

#include <functional>

// The page of stock movements shown: one column per field, numbers to the right.
class APP_EXPORT CatalogAccountModel : public RecordTableModel<Row>
{
public:
    // The text of a field's cell.
    using Display = std::function<QString(const QString &field, const QString &value)>;

    explicit CatalogAccountModel(QObject *parent = nullptr);

    void setColumns(QStringList fields, QStringList titles, QList<bool> numeric);
    // Emits no change signal, so cells already drawn keep their text until the view asks again.
    void setDisplay(Display display) { m_display = std::move(display); }
    const QStringList &fields() const { return m_fields; }
    const QStringList &titles() const { return m_titles; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    int columns() const override { return int(m_fields.size()); }
    QVariant cell(const Row &record, int column, int role) const override;

private:
    // The three lists run in parallel, and m_fields alone sets the column count.
    QStringList m_fields;
    QStringList m_titles;
    QList<bool> m_numeric;
    Display m_display;
};
