/*
 * Paints a titled bar chart by hand, from rows whose numbers, label texts and overall scale come
 * from HomeDashboardLayout. The painting first measures how far the values reach above and below
 * zero, then fixes one factor and one axis for the whole chart, and last draws bar, value and
 * caption slot by slot. Without points it stops after the title and a centred notice.
 */
#include "office/home/home_chart_panel.h"

#include "controls/indicator_card.h"
#include "office/home/home_dashboard_layout.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kPanelHeight = 260;
}

HomeChartPanel::HomeChartPanel(QString title, Rows points, QColor colour, QWidget *parent)
    : QWidget(parent)
    , m_title(std::move(title))
    , m_points(std::move(points))
    , m_colour(std::move(colour))
{
    setObjectName(QStringLiteral("homeChart"));
    setFixedHeight(kPanelHeight);
    setMinimumWidth(200);
}

void HomeChartPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    IndicatorCard::paintFrame(painter, box, 14);

    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(11);
    painter.setFont(titleFont);
    painter.setPen(QColor(0x2F, 0x3E, 0x4E));
    painter.drawText(box.adjusted(14, 10, -14, 0), Qt::AlignLeft | Qt::AlignTop, m_title);

    const QRectF plot = box.adjusted(14, 40, -14, -10);
    QFont small = font();
    small.setPointSizeF(7.5);
    painter.setFont(small);
    if (m_points.isEmpty()) {
        painter.setPen(QColor(0x5F, 0x74, 0x80));
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("Sem dados"));
        return;
    }
    const double scale = HomeDashboardLayout::chartScale(m_points);
    const double slot = plot.width() / double(m_points.size());
    const QFontMetricsF metrics(small);
    const double captionHeight = metrics.height() + 2;
    const double labelHeight = metrics.height() + 2;
    // A negative month hangs below the axis; the axis rises just enough to make room for it.
    double above = 0;
    double below = 0;
    for (const Row &point : m_points) {
        const double value = HomeDashboardLayout::numericValue(point);
        above = std::max(above, value);
        below = std::max(below, -value);
    }
    const double top = plot.top() + labelHeight;
    // The second labelHeight is held back only when a bar hangs down, since its value is written
    // under it and would otherwise run into the captions.
    const double bottom = plot.bottom() - captionHeight - (below > 0 ? labelHeight : 0);
    const double span = above + below;
    // The factor is the smaller of the 130 px limit and what fits. With values 100 and -50, scale
    // is 100 and span 150; if bottom - top is 166, min(1.3, 1.107) gives bars of about 111 and 55
    // px. A zero span means a zero scale too, so the test also keeps both divisions from running.
    const double perUnit = span > 0 ? std::min(130.0 / scale, (bottom - top) / span) : 0;
    const double axis = bottom - below * perUnit;
    for (int i = 0; i < m_points.size(); ++i) {
        const Row &point = m_points.at(i);
        const double left = plot.left() + i * slot;
        const double amount = HomeDashboardLayout::numericValue(point);
        // When the values are all zero the scale is 0 and barHeight() gives a 2 px stub, so the
        // months still show.
        const double height = span > 0 ? std::abs(amount) * perUnit : HomeDashboardLayout::barHeight(amount, scale);
        const double barWidth = std::max(2.0, slot * 0.6);
        const bool negative = amount < 0;
        const QRectF bar(left + (slot - barWidth) / 2, negative ? axis : axis - height, barWidth, height);
        painter.fillRect(bar, m_colour);
        painter.setPen(QColor(0x2F, 0x3E, 0x4E));
        QFont label = small;
        const QString value = HomeDashboardLayout::value(point);
        // The value shrinks by half points from 7.5 until it fits its slot, and stops at 5 even if
        // it is still too wide.
        while (label.pointSizeF() > 5 && QFontMetricsF(label).horizontalAdvance(value) > slot - 2) {
            label.setPointSizeF(label.pointSizeF() - 0.5);
        }
        painter.setFont(label);
        const double labelTop = negative ? bar.bottom() + 2 : bar.top() - metrics.height() - 2;
        painter.drawText(QRectF(left, labelTop, slot, metrics.height()), Qt::AlignCenter, value);
        painter.setFont(small);
        painter.setPen(QColor(0x5F, 0x74, 0x80));
        const QString caption =
            metrics.elidedText(point.value(QStringLiteral("Etiqueta")), Qt::ElideRight, std::max(0.0, slot - 2));
        painter.drawText(QRectF(left, plot.bottom() - captionHeight + 2, slot, captionHeight),
                         Qt::AlignHCenter | Qt::AlignTop, caption);
    }
    // The axis line is drawn last so that it lies over the bars that meet at it.
    if (below > 0) {
        painter.setPen(QPen(QColor(0x9A, 0xA7, 0xB0), 1));
        painter.drawLine(QPointF(plot.left(), axis), QPointF(plot.right(), axis));
    }
}
