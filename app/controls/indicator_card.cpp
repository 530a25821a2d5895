/*
 * Paints a card from three values fixed at construction. paintEvent() draws the frame first and
 * uses its outline to clip the coloured bar, then fits the value and finally draws the lines that
 * captionLayout() returns. Nothing measured is stored: captionLayout() works from the current size
 * and font, so a caller outside painting gets the layout that the next paint would use.
 */
#include "controls/indicator_card.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
// Value and caption share this area, so a change here moves both. A card of 160 by 104 gives left
// 15, top 15, right 145 and bottom 93: 130 wide and 78 high.
QRectF indicatorInner(const QRect &rect)
{
    return QRectF(rect).adjusted(1, 1, -1, -1).adjusted(14, 14, -14, -10);
}

// The words of `text` on lines no wider than `width`; empty when a word alone is wider.
QStringList indicatorWrapped(const QString &text, const QFontMetricsF &metrics, qreal width)
{
    QStringList lines;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // One word that is too wide rejects the whole text, which tells captionLayout() to try a
        // smaller size.
        if (metrics.horizontalAdvance(word) > width) {
            return {};
        }
        const QString joined = lines.isEmpty() ? QString() : lines.last() + QLatin1Char(' ') + word;
        if (!lines.isEmpty() && metrics.horizontalAdvance(joined) <= width) {
            lines.last() = joined;
        } else {
            lines.append(word);
        }
    }
    return lines;
}
} // namespace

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
    // The bar is a plain rectangle; the clip gives it the frame's rounded corners. restore() must
    // follow before the texts are drawn, or they would be clipped too.
    painter.setClipPath(outline);
    painter.fillRect(QRectF(box.left(), box.top(), box.width(), 5), m_colour);
    painter.restore();

    const QRectF inner = indicatorInner(rect());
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
    const CaptionLayout caption = captionLayout();
    painter.setFont(caption.font);
    painter.setPen(QColor(0x5F, 0x74, 0x80));
    const qreal lineHeight = QFontMetricsF(caption.font).lineSpacing();
    for (qsizetype i = 0; i < caption.lines.size(); ++i) {
        const QRectF line(caption.box.left(), caption.box.top() + qreal(i) * lineHeight, caption.box.width(), lineHeight);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignTop, caption.lines.at(i));
    }
}

IndicatorCard::CaptionLayout IndicatorCard::captionLayout() const
{
    const QRectF inner = indicatorInner(rect());
    CaptionLayout out;
    // The value's band takes 44 and a gap of 4 follows. At the fixed height of 104 this leaves 78
    // - 48 = 30 for the caption lines.
    out.box = QRectF(inner.left(), inner.top() + 48, inner.width(), inner.bottom() - inner.top() - 48);
    out.font = font();
    out.font.setBold(true);
    // Shrink before giving up a word: the caption is whole whenever some size allows it.
    for (qreal size = captionSize; size >= smallestCaptionSize; size -= 0.5) {
        out.font.setPointSizeF(size);
        const QFontMetricsF metrics(out.font);
        out.lines = indicatorWrapped(m_caption, metrics, out.box.width());
        if (!out.lines.isEmpty() && qreal(out.lines.size()) * metrics.lineSpacing() <= out.box.height()) {
            return out;
        }
    }
    // Too narrow at the floor: one line with an ellipsis, never a word cut at its ends.
    const QFontMetricsF metrics(out.font);
    // An empty caption also ends here, since it yields no lines at any size. The font is still at
    // the floor size from the last pass.
    out.lines = {metrics.elidedText(m_caption, Qt::ElideRight, out.box.width())};
    return out;
}

// Leaves its border pen set on the painter, so callers set their own pen before drawing text.
QPainterPath IndicatorCard::paintFrame(QPainter &painter, QRectF box, qreal radius)
{
    QPainterPath outline;
    outline.addRoundedRect(box, radius, radius);
    painter.fillPath(outline, Qt::white);
    painter.setPen(QPen(QColor(0xC9, 0xDF, 0xDC), 1));
    painter.drawPath(outline);
    return outline;
}
