/*
 * Builds the widget for an answer's chart from its JSON description. JqAiChartData::read does the
 * parsing, and the constructor then stacks the drawing, a colour legend and a toggle that opens
 * the data table. Everything is built once; afterwards only the toggle changes what is shown.
 */
#include "assistant/jq_ai_chart.h"

#include "assistant/jq_ai_chart_drawing.h"
#include "assistant/jq_ai_chart_geometry.h"
#include "assistant/jq_ai_chart_table_model.h"
#include "core/texts/pos_text.h"
#include "platform/data/ordered_json.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

JqAiChart::JqAiChart(const OrderedJson &description, QWidget *parent)
    : QWidget(parent)
    , m_data(JqAiChartData::read(description))
{
    setObjectName(QStringLiteral("aiChart"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    // Returning here leaves m_drawing and m_table null, so callers of drawing() and table() have
    // to expect that. The explicit hide() keeps the widget hidden when its parent is shown.
    if (m_data.isEmpty()) {
        hide();
        return;
    }
    m_drawing = new JqAiChartDrawing(m_data.type, m_data.xLabels, m_data.values, this);
    layout->addWidget(m_drawing);

    QString legend;
    for (qsizetype i = 0; i < m_data.seriesNames.size(); ++i) {
        // The label is rich text, so series names are escaped. Both values go into one arg() call,
        // which keeps a "%1" inside a name from being replaced.
        legend += QStringLiteral("<span style=\"color:%1\">■</span>&nbsp;%2 &nbsp; ")
                      .arg(JqAiChartGeometry::colour(int(i)).name(), m_data.seriesNames.at(i).toHtmlEscaped());
    }
    auto *legendLabel = new QLabel(legend, this);
    legendLabel->setObjectName(QStringLiteral("aiChartLegend"));
    legendLabel->setTextFormat(Qt::RichText);
    legendLabel->setWordWrap(true);
    layout->addWidget(legendLabel);

    auto *toggle = new QToolButton(this);
    toggle->setObjectName(QStringLiteral("aiChartDataToggle"));
    toggle->setText(PosText::of(this).ui(QStringLiteral("aiChartData")));
    toggle->setCheckable(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(Qt::RightArrow);
    layout->addWidget(toggle);

    // The x column comes first and the series follow, the same order in which read() fills the
    // cells of each table row.
    auto *model = new JqAiChartTableModel(QStringList{m_data.xKey} + m_data.seriesNames, this);
    model->replaceAll(m_data.tableRows);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("aiChartTable"));
    m_table->setModel(model);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Hidden to match the unchecked toggle and its right arrow; the handler below changes arrow
    // and table together.
    m_table->setVisible(false);
    layout->addWidget(m_table);
    connect(toggle, &QToolButton::toggled, this, [this, toggle](bool open) {
        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_table->setVisible(open);
    });
}
