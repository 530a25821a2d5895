/*
 * Adapts report rows to Qt's item views: the columns are fixed at construction, the rows are held
 * by the base class, and a cell's text is derived from its row on demand.
 */
#pragma once

#include "core/texts/pos_text.h"
#include "platform/app_export.h"
#include "platform/ui/record_table_model.h"
#include "pos/reports/pos_report_column.h"
#include "pos/reports/pos_report_row.h"

#include <QList>

// The rows of the shown report, one cell per column of the report, worded for the screen.
class APP_EXPORT PosReportTableModel final : public RecordTableModel<PosReportRow>
{
public:
    PosReportTableModel(QList<PosReportColumn> columns, PosText texts, QObject *parent = nullptr);

    const QList<PosReportColumn> &reportColumns() const { return m_columns; }
    // `column` must be an index into reportColumns(); this method does not check it.
    QString cellText(const PosReportRow &row, int column) const;

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    int columns() const override { return int(m_columns.size()); }
    QVariant cell(const PosReportRow &row, int column, int role) const override;

private:
    QList<PosReportColumn> m_columns;
    PosText m_texts;
};
