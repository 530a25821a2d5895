/*
 * Paints the home page's own widgets: line glyphs, the completion ring and the card background.
 * Each widget keeps a few values and draws itself from them in paintEvent. Glyph shapes are given
 * as fractions of a box, so one drawing function serves every size. The ring is the one widget
 * here whose values change after construction, through setValue.
 */
#include "repair/repairs/kivo_dashboard_parts.h"

#include "controls/indicator_card.h"

#include <QPainter>
#include <QPainterPath>

namespace KivoDashboardParts {

// Draws outlines only, within the given box, and restores the painter's pen, brush and hints
// afterwards.
void paintGlyph(QPainter &painter, QRectF box, Glyph glyph, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The line width follows the glyph's size but never drops below 1.5. A circled glyph of size
    // 30 has an inner box of about 15.7, which would give 1.3 and is raised to 1.5.
    painter.setPen(QPen(colour, qMax(1.5, box.width() / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const qreal w = box.width();
    const qreal h = box.height();
    const QPointF o = box.topLeft();
    switch (glyph) {
    case Glyph::people:
        painter.drawEllipse(QRectF(o.x() + w * 0.12, o.y() + h * 0.12, w * 0.32, h * 0.32));
        painter.drawEllipse(QRectF(o.x() + w * 0.56, o.y() + h * 0.18, w * 0.26, h * 0.26));
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock, so 0
        // to 180 * 16 is the upper half of the ellipse. That half forms the shoulders.
        painter.drawArc(QRectF(o.x() + w * 0.02, o.y() + h * 0.52, w * 0.52, h * 0.5), 0, 180 * 16);
        painter.drawArc(QRectF(o.x() + w * 0.5, o.y() + h * 0.54, w * 0.44, h * 0.44), 0, 180 * 16);
        break;
    case Glyph::person:
        painter.drawEllipse(QRectF(o.x() + w * 0.32, o.y() + h * 0.1, w * 0.36, h * 0.36));
        painter.drawArc(QRectF(o.x() + w * 0.16, o.y() + h * 0.56, w * 0.68, h * 0.6), 0, 180 * 16);
        break;
    case Glyph::inventory:
        painter.drawRect(QRectF(o.x() + w * 0.12, o.y() + h * 0.16, w * 0.76, h * 0.22));
        painter.drawRect(QRectF(o.x() + w * 0.18, o.y() + h * 0.38, w * 0.64, h * 0.48));
        painter.drawLine(QPointF(o.x() + w * 0.4, o.y() + h * 0.52), QPointF(o.x() + w * 0.6, o.y() + h * 0.52));
        break;
    case Glyph::assignment:
        painter.drawRoundedRect(QRectF(o.x() + w * 0.18, o.y() + h * 0.14, w * 0.64, h * 0.76), 2, 2);
        painter.drawLine(QPointF(o.x() + w * 0.32, o.y() + h * 0.4), QPointF(o.x() + w * 0.68, o.y() + h * 0.4));
        painter.drawLine(QPointF(o.x() + w * 0.32, o.y() + h * 0.56), QPointF(o.x() + w * 0.68, o.y() + h * 0.56));
        painter.drawLine(QPointF(o.x() + w * 0.32, o.y() + h * 0.72), QPointF(o.x() + w * 0.56, o.y() + h * 0.72));
        break;
    case Glyph::board:
        for (int i = 0; i < 3; ++i) {
            // The three columns start at 0.12, 0.39 and 0.66 of the width; each is 0.2 wide, so
            // the last ends at 0.86. The middle one is shorter.
            const qreal x = o.x() + w * (0.12 + 0.27 * i);
            painter.drawRoundedRect(QRectF(x, o.y() + h * 0.16, w * 0.2, h * (i == 1 ? 0.5 : 0.7)), 1.5, 1.5);
        }
        break;
    }
    painter.restore();
}

} // namespace KivoDashboardParts

KivoGlyph::KivoGlyph(KivoDashboardParts::Glyph glyph, QColor colour, bool circled, int size, QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_colour(std::move(colour))
    , m_circled(circled)
{
    setFixedSize(size, size);
}

void KivoGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of one pixel leaves room for the smoothed edge of the disc.
    QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_circled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xDF, 0xEA, 0xED));
        painter.drawEllipse(box);
        // Shrinks the box by 22% on each side so the glyph sits inside the disc: at size 44 the
        // box goes from 42 to about 23.5.
        box = box.adjusted(box.width() * 0.22, box.height() * 0.22, -box.width() * 0.22, -box.height() * 0.22);
    }
    KivoDashboardParts::paintGlyph(painter, box, m_glyph, m_colour);
}

KivoCompletionRing::KivoCompletionRing(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(154, 154);
}

// Stores the fill as given, without limiting it; ringFill has already brought it to between 0 and
// 1. The repaint is scheduled by update, not done at once.
void KivoCompletionRing::setValue(double fill, const QString &centre)
{
    m_fill = fill;
    m_centre = centre;
    update();
}

void KivoCompletionRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = 14;
    // A pen is centred on its path, so half the stroke plus one pixel is taken off each side. The
    // path is 138 wide and the painted ring 152, inside the widget's 154.
    const QRectF ring = QRectF(rect()).adjusted(stroke / 2 + 1, stroke / 2 + 1, -stroke / 2 - 1, -stroke / 2 - 1);
    painter.setPen(QPen(QColor(0xDF, 0xEA, 0xED), stroke));
    painter.drawEllipse(ring);
    // At 0 just the pale track is left. A fill of 0.75 gives a span of -4320, three quarters of a
    // turn; the negative sign makes it clockwise.
    if (m_fill > 0) {
        painter.setPen(QPen(QColor(0x08, 0x7D, 0x8D), stroke, Qt::SolidLine, Qt::RoundCap));
        // From the top, clockwise.
        painter.drawArc(ring, 90 * 16, -int(m_fill * 360 * 16));
    }
    QFont big = font();
    big.setBold(true);
    big.setPointSizeF(17);
    painter.setFont(big);
    painter.setPen(QColor(0x1B, 0x2B, 0x33));
    painter.drawText(QRectF(0, height() * 0.26, width(), height() * 0.24), Qt::AlignCenter, m_centre);
    // Starts again from the widget's font so that the bold face of the centre text does not carry
    // over.
    QFont small = font();
    small.setPointSizeF(8.5);
    painter.setFont(small);
    painter.setPen(QColor(0x5F, 0x74, 0x80));
    painter.drawText(QRectF(0, height() * 0.52, width(), height() * 0.24), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("Ordens\nconcluídas"));
}

// An invalid accent means a card without the coloured bar.
KivoDashboardCard::KivoDashboardCard(QColor accent, QWidget *parent)
    : QWidget(parent)
    , m_accent(std::move(accent))
{
}

void KivoDashboardCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QPainterPath outline = IndicatorCard::paintFrame(painter, box, 12);
    if (m_accent.isValid()) {
        // Clipping to the frame's outline keeps the square-cornered bar from sticking out past the
        // card's shape.
        painter.setClipPath(outline);
        painter.fillRect(QRectF(box.left(), box.top(), 5, box.height()), m_accent);
    }
}
