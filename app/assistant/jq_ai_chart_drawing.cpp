/*
 * Paints a chart on a fixed-height widget from stored type, labels and values. Each paint event
 * computes the geometry anew for the current size, and paint() then only walks the lists of marks
 * in it. As no geometry is cached, paint() can also be given a painter on an image with any size,
 * without an earlier call. Names under and beside the marks go through label(), which both kinds
 * of chart share.
 */
#include "assistant/jq_ai_chart_drawing.h"

#include "core/texts/pos_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <numbers>

JqAiChartDrawing::JqAiChartDrawing(QString type, QStringList xLabels, QList<QList<double>> values, QWidget *parent)
    : QWidget(parent)
    , m_type(std::move(type))
    , m_xLabels(std::move(xLabels))
    , m_values(std::move(values))
{
    setObjectName(QStringLiteral("aiChartDrawing"));
    setFixedHeight(drawingHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

JqAiChartGeometry JqAiChartDrawing::geometryFor(QSizeF size) const
{
    // The locale is looked up on each call, so the axis numbers follow the translation code in
    // force when the chart is painted.
    return JqAiChartGeometry::of(m_type, m_xLabels, m_values, size, QLocale(PosText::of(this).translationCode()));
}

void JqAiChartDrawing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, size());
}

void JqAiChartDrawing::label(QPainter &painter, const JqAiChartGeometry::Label &label) const
{
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    // With many rows the width from the geometry (slot − 4) can get tiny or negative; 12 keeps the
    // text rectangle valid. A slot of 10 gives 6, raised to 12.
    const double width = std::max(12.0, label.maxWidth);
    const QString text = metrics.elidedText(label.text, Qt::ElideRight, width);
    painter.setPen(JqAiChartGeometry::labelColour());
    // The anchor is the top centre of the text, so the rectangle starts half a width to its left:
    // anchor x 25 with width 42 runs from 4 to 46.
    painter.drawText(QRectF(label.anchor.x() - width / 2, label.anchor.y(), width, metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
}

void JqAiChartDrawing::paint(QPainter &painter, QSizeF size) const
{
    const JqAiChartGeometry geometry = geometryFor(size);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (geometry.kind) {
    case JqAiChartGeometry::Kind::nothing:
        return;
    case JqAiChartGeometry::Kind::circular:
        painter.setPen(Qt::NoPen);
        for (const JqAiChartGeometry::Slice &slice : geometry.slices) {
            const QRectF box(geometry.centre - QPointF(slice.radius, slice.radius),
                             QSizeF(2 * slice.radius, 2 * slice.radius));
            // Starting at the centre makes arcTo() first draw a radius to the start of the arc;
            // closing the path adds the other radius. A start of −π/2 becomes 90 degrees, twelve
            // o'clock for Qt, and a sweep of π/2 becomes −90, clockwise.
            QPainterPath sector(geometry.centre);
            // Qt counts degrees anticlockwise from three o'clock; the geometry clockwise on screen.
            sector.arcTo(box, -slice.startAngle * 180 / std::numbers::pi, -slice.sweep * 180 / std::numbers::pi);
            sector.closeSubpath();
            painter.fillPath(sector, JqAiChartGeometry::colour(slice.index));
        }
        // The disc covers the inner part of the sectors, so it has to come after them. The pen is
        // still off from above, which leaves it without an outline.
        if (geometry.holeRadius > 0) {
            painter.setBrush(Qt::white);
            painter.drawEllipse(geometry.centre, geometry.holeRadius, geometry.holeRadius);
        }
        break;
    case JqAiChartGeometry::Kind::bars:
    case JqAiChartGeometry::Kind::lines:
        painter.setPen(QPen(JqAiChartGeometry::axisColour(), 1));
        for (const QLineF &axis : geometry.axes) {
            painter.drawLine(axis);
        }
        // Width 0 is Qt's cosmetic pen: one pixel wide whatever the painter's scale.
        painter.setPen(QPen(JqAiChartGeometry::gridColour(), 0));
        for (const QLineF &line : geometry.gridLines) {
            painter.drawLine(line);
        }
        // Bars come after the grid so that they cover its lines.
        for (const JqAiChartGeometry::Bar &bar : geometry.bars) {
            painter.fillRect(bar.rect, JqAiChartGeometry::colour(bar.series));
        }
        for (const JqAiChartGeometry::Line &line : geometry.lines) {
            const QColor colour = JqAiChartGeometry::colour(line.series);
            // Set again for each series, since the previous one leaves its line pen on the painter
            // and the dots would get an outline in that colour.
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            for (const QPointF &point : line.points) {
                painter.drawEllipse(point, 3, 3);
            }
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(colour, 2));
            painter.drawPolyline(line.points.constData(), int(line.points.size()));
        }
        break;
    }
    for (const JqAiChartGeometry::Label &one : geometry.labels) {
        label(painter, one);
    }
}
