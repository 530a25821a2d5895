/*
 * Presents lists of texts as table rows, element n of a record under header n. The headers fix the
 * number of columns, so records have to follow the same order.
 */
#pragma once

#include "platform/ui/record_table_model.h"

#include <QStringList>

// The "Dados" table of a chart: the x key and the series' names as headers, the cells as text.
class JqAiChartTableModel final : public RecordTableModel<QStringList>
{
public:
    explicit JqAiChartTableModel(QStringList headers, QObject *parent = nullptr)
        : RecordTableModel<QStringList>(parent)
        , m_headers(std::move(headers))
    {
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size()) {
            return m_headers.at(section);
        }
        // Row headers, other roles and sections out of range are left to the base class.
        return RecordTableModel<QStringList>::headerData(section, orientation, role);
    }

protected:
    int columns() const override { return int(m_headers.size()); }
    QVariant cell(const QStringList &record, int column, int role) const override
    {
        // value() gives an empty text past the end, so a record shorter than the headers shows
        // blank cells.
        return role == Qt::DisplayRole ? QVariant(record.value(column)) : QVariant();
    }

private:
    QStringList m_headers;
};
