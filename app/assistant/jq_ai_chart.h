#pragma once

#include "assistant/jq_ai_chart_data.h"
#include "platform/app_export.h"
#include "platform/data/ordered_json_fwd.h"

#include <QWidget>

class JqAiChartDrawing;
class QTableView;
class QToolButton;

// An answer's chart: the drawing, the legend of the series and a collapsed "Dados" table.
// Shows nothing when the description has no rows or no series.
class APP_EXPORT JqAiChart : public QWidget
{
    Q_OBJECT
public:
    explicit JqAiChart(const OrderedJson &description, QWidget *parent = nullptr);

    const JqAiChartData &data() const { return m_data; }
    JqAiChartDrawing *drawing() const { return m_drawing; }
    QTableView *table() const { return m_table; }

private:
    JqAiChartData m_data;
    JqAiChartDrawing *m_drawing = nullptr;
    QTableView *m_table = nullptr;
};
