#pragma once

#include "core/texts/pos_text.h"
#include "platform/app_export.h"
#include "pos/models/global_data.h"
#include "pos/reports/pos_report_definition.h"
#include "pos/reports/pos_report_row.h"

#include <QDateTime>
#include <QFrame>
#include <QList>

class QTableView;
class PosReportTableModel;

// What a report card shows.
struct APP_EXPORT PosReportSheetContent
{
    PosReportDefinition report;
    GlobalData data;
    QList<PosReportRow> rows;
    QDateTime builtAt;
};

// The report as a card: a centred heading (title, company, tax id, "POS", date and time),
// then the table of the report's columns, or "noResults".
class APP_EXPORT PosReportSheet : public QFrame
{
    Q_OBJECT
public:
    static constexpr int wideWidth = 560; // report "4"
    static constexpr int narrowWidth = 360;

    PosReportSheet(PosReportSheetContent content, PosText texts, QWidget *parent = nullptr);

    // Null without rows.
    PosReportTableModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }

private:
    PosReportTableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
};
