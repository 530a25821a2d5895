#include "controls/indicator_card.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

IndicatorCard::IndicatorCard(QString value, QString caption, QColor colour, QWidget *parent)
    : QWidget(parent)
    , m_value(std::move(value))
    , m_caption(std::move(caption).toUpper())
    , m_colour(std::move(colour))
{
    setObjectName(QStringLiteral("homeCard"));
    setFixedHeight(104);
    setMinimumWidth(120);
    setToolTip(m_caption);
}

void IndicatorCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QPainterPath outline = paintFrame(painter, box, 12);
    painter.save();
    painter.setClipPath(outline);
    painter.fillRect(QRectF(box.left(), box.top(), box.width(), 5), m_colour);
    painter.restore();

    const QRectF inner = box.adjusted(14, 14, -14, -10);
    QFont big = font();
    big.setBold(true);
    big.setPointSizeF(20);
    // Shrink the value until it fits the card.
    while (big.pointSizeF() > 8 && QFontMetricsF(big).horizontalAdvance(m_value) > inner.width()) {
        big.setPointSizeF(big.pointSizeF() - 1);
    }
    painter.setFont(big);
    painter.setPen(m_colour);
    painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), 44), Qt::AlignLeft | Qt::AlignVCenter, m_value);
    QFont small = font();
    small.setPointSizeF(8.5);
    small.setBold(true);
    painter.setFont(small);
    painter.setPen(QColor(0x5F, 0x74, 0x80));
    const QString caption = QFontMetrics(small).elidedText(m_caption, Qt::ElideRight, int(inner.width()));
    painter.drawText(QRectF(inner.left(), inner.top() + 48, inner.width(), 30), Qt::AlignLeft | Qt::AlignTop, caption);
}

QPainterPath IndicatorCard::paintFrame(QPainter &painter, QRectF box, qreal radius)
{
    QPainterPath outline;
    outline.addRoundedRect(box, radius, radius);
    painter.fillPath(outline, Qt::white);
    painter.setPen(QPen(QColor(0xC9, 0xDF, 0xDC), 1));
    painter.drawPath(outline);
    return outline;
}
