/*
 * Draws icons in code from strokes and dots in the colour the caller gives. Each public function
 * hands a lambda to kivoIcon(), which runs it once per size and pixel ratio and collects the
 * pixmaps in one QIcon. The lambdas work in units of a 24 x 24 grid with y growing downwards, and
 * find a round pen in the colour already set. The helpers for dots and cut discs restore the
 * painter, so drawing can continue after them.
 */
#include "platform/ui/kivo_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

#include <functional>

namespace {
// Draws on a 24 x 24 grid, scaled to each size the icon is asked for.
QIcon kivoIcon(const QColor &color, const std::function<void(QPainter &)> &draw)
{
    QIcon icon;
    // Seven sizes at two ratios make 14 pixmaps, so `draw` runs 14 times and must give the same
    // picture each time.
    for (int size : {16, 20, 24, 32, 48, 64, 96}) {
        for (qreal ratio : {1.0, 2.0}) {
            QPixmap pixmap(qRound(size * ratio), qRound(size * ratio));
            // With the ratio set before painting starts, the painter works in logical pixels: size
            // 20 at ratio 2 has 40 real pixels, yet the scale below is still 20 / 24.
            pixmap.setDevicePixelRatio(ratio);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(size / 24.0, size / 24.0);
            // The width is in grid units and scales with the icon: 2 units are 4 logical pixels at
            // size 48.
            QPen pen(color, 2.0);
            pen.setJoinStyle(Qt::RoundJoin);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            draw(painter);
            // Painting has to be finished before the pixmap is handed to the icon.
            painter.end();
            icon.addPixmap(pixmap);
        }
    }
    return icon;
}

void kivoIconDot(QPainter &p, QPointF centre, qreal radius)
{
    p.save();
    // The colour is read from the pen before the pen is switched off; in the other order it would
    // be lost. Without an outline the dot keeps exactly its radius.
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

// A disc with `mark` cut out of it, so the background shows through.
void kivoIconCutDisc(QPainter &p, const std::function<void(QPainter &)> &mark)
{
    p.save();
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(12, 12), 10, 10);
    p.restore();
    p.save();
    // Clear mode makes the pixels under the stroke transparent whatever the pen's colour; only the
    // shape and width of the stroke count.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    QPen cut = p.pen();
    // Slightly wider than the normal stroke of 2, so the gap stays readable inside the solid disc.
    cut.setWidthF(2.4);
    p.setPen(cut);
    mark(p);
    p.restore();
}

void kivoIconTick(QPainter &p)
{
    p.drawPolyline(QPolygonF({QPointF(7.5, 12.5), QPointF(10.5, 15.5), QPointF(16.5, 9)}));
}
} // namespace

QIcon KivoIcons::mail(const QColor &color)
{
    return kivoIcon(color, [](QPainter &p) {
        p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(3.5, 6.5), QPointF(12, 13), QPointF(20.5, 6.5)}));
    });
}

QIcon KivoIcons::lock(const QColor &color)
{
    return kivoIcon(color, [](QPainter &p) {
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
        QPainterPath shackle;
        shackle.moveTo(8, 10.5);
        shackle.lineTo(8, 7.5);
        // Qt measures angles counter-clockwise from three o'clock, so 180 with a sweep of -180
        // runs from the left end at (8, 7.5) over the top to (16, 7.5).
        shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
        shackle.lineTo(16, 10.5);
        p.drawPath(shackle);
        kivoIconDot(p, QPointF(12, 15.5), 1.2);
    });
}

QIcon KivoIcons::eye(const QColor &color, bool struck)
{
    return kivoIcon(color, [struck](QPainter &p) {
        QPainterPath outline;
        outline.moveTo(2.5, 12);
        // The curve reaches only halfway to its control point: with that at y 2.5, the upper lid
        // peaks at 7.25, and the lower one mirrors it at 16.75.
        outline.quadTo(12, 2.5, 21.5, 12);
        outline.quadTo(12, 21.5, 2.5, 12);
        p.drawPath(outline);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (struck) {
            p.drawLine(QPointF(4, 4), QPointF(20, 20));
        }
    });
}

QIcon KivoIcons::settings(const QColor &color)
{
    return kivoIcon(color, [](QPainter &p) {
        // A gear: eight teeth around a ring.
        QPainterPath gear;
        const int teeth = 8;
        for (int i = 0; i < teeth * 2; ++i) {
            // Sixteen steps of 22.5 degrees, alternating tooth and gap. Taking off 11.25 centres
            // the first tooth on angle 0, from -11.25 to 11.25.
            const qreal angle = (i * 180.0 / teeth - 11.25) * M_PI / 180.0;
            const qreal next = ((i + 1) * 180.0 / teeth - 11.25) * M_PI / 180.0;
            // Even steps run at the outer radius as teeth, odd ones at the inner radius as gaps.
            const qreal r = (i % 2 == 0) ? 9.5 : 7.0;
            const QPointF a(12 + r * qCos(angle), 12 + r * qSin(angle));
            const QPointF b(12 + r * qCos(next), 12 + r * qSin(next));
            if (i == 0) {
                gear.moveTo(a);
            } else {
                // This point has the same angle as the previous `b` but the other radius, so the
                // line forms the flank of a tooth.
                gear.lineTo(a);
            }
            gear.lineTo(b);
        }
        gear.closeSubpath();
        p.drawPath(gear);
        p.drawEllipse(QPointF(12, 12), 3, 3);
    });
}

QIcon KivoIcons::add(const QColor &color)
{
    return kivoIcon(color, [](QPainter &p) {
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
    });
}

QIcon KivoIcons::bin(const QColor &color)
{
    return kivoIcon(color, [](QPainter &p) {
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        // The handle on the lid; the tapering body follows below it.
        p.drawPolyline(QPolygonF({QPointF(9, 6.5), QPointF(9, 3.5), QPointF(15, 3.5), QPointF(15, 6.5)}));
        p.drawPolyline(QPolygonF({QPointF(6, 6.5), QPointF(7, 20.5), QPointF(17, 20.5), QPointF(18, 6.5)}));
        p.drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
        p.drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
    });
}

QIcon KivoIcons::back(const QColor &color)
{
    return kivoIcon(color, [](QPainter &p) {
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        p.drawPolyline(QPolygonF({QPointF(11, 6), QPointF(5, 12), QPointF(11, 18)}));
    });
}

QIcon KivoIcons::dialPad(const QColor &color)
{
    return kivoIcon(color, [](QPainter &p) {
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 3; ++column) {
                // The last row has only its middle dot, which gives ten in all, the lowest at y
                // 20.
                if (row == 3 && column != 1) {
                    continue;
                }
                kivoIconDot(p, QPointF(6 + column * 6, 3.5 + row * 5.5), 1.9);
            }
        }
    });
}

QIcon KivoIcons::speaker(const QColor &color)
{
    return kivoIcon(color, [](QPainter &p) {
        p.drawPolygon(QPolygonF({QPointF(3.5, 9), QPointF(7.5, 9), QPointF(12.5, 4.5), QPointF(12.5, 19.5),
                                 QPointF(7.5, 15), QPointF(3.5, 15)}));
        // drawArc() takes sixteenths of a degree. Starting at -60 and sweeping 120 centres the
        // wave on three o'clock, facing away from the speaker.
        p.drawArc(QRectF(11, 8, 6, 8), -60 * 16, 120 * 16);
        p.drawArc(QRectF(11, 4.5, 10, 15), -60 * 16, 120 * 16);
    });
}

QIcon KivoIcons::hourglass(const QColor &color)
{
    return kivoIcon(color, [](QPainter &p) {
        p.drawLine(QPointF(6, 3.5), QPointF(18, 3.5));
        p.drawLine(QPointF(6, 20.5), QPointF(18, 20.5));
        // The left and right halves are separate lines that meet at the neck, (12, 12).
        p.drawPolyline(QPolygonF({QPointF(7.5, 3.5), QPointF(7.5, 7), QPointF(12, 12), QPointF(7.5, 17),
                                  QPointF(7.5, 20.5)}));
        p.drawPolyline(QPolygonF({QPointF(16.5, 3.5), QPointF(16.5, 7), QPointF(12, 12), QPointF(16.5, 17),
                                  QPointF(16.5, 20.5)}));
    });
}

QIcon KivoIcons::fingerprint(const QColor &color)
{
    return kivoIcon(color, [](QPainter &p) {
        QPen pen = p.pen();
        pen.setWidthF(1.6);
        p.setPen(pen);
        // Nested arcs, open at the bottom, as the ridges of a fingertip.
        for (int i = 0; i < 4; ++i) {
            // Radii of 2.5, 5, 7.5 and 10.
            const qreal r = 2.5 + i * 2.5;
            // Start and sweep shrink together so that each arc stays symmetrical about the
            // vertical: the innermost runs from 200 to -20 degrees, the outermost from 185 to -5.
            // The factor 1.1 makes them slightly taller than wide.
            p.drawArc(QRectF(12 - r, 12.5 - r, 2 * r, 2 * r * 1.1), (200 - i * 5) * 16, -(220 - i * 10) * 16);
        }
        p.drawLine(QPointF(12, 11), QPointF(12, 17));
    });
}

QIcon KivoIcons::password(const QColor &color)
{
    return kivoIcon(color, [](QPainter &p) {
        for (int i = 0; i < 3; ++i) {
            kivoIconDot(p, QPointF(6 + i * 6, 10.5), 2);
        }
        p.drawLine(QPointF(3.5, 17.5), QPointF(20.5, 17.5));
    });
}

QIcon KivoIcons::refresh(const QColor &color)
{
    return kivoIcon(color, [](QPainter &p) {
        // From 60 degrees counter-clockwise to 340, leaving an opening of 80 degrees at the right.
        // The arrowhead sits at the starting end, near (15.5, 5.9).
        p.drawArc(QRectF(5, 5, 14, 14), 60 * 16, 280 * 16);
        p.drawPolyline(QPolygonF({QPointF(15.5, 3.5), QPointF(15.8, 6.8), QPointF(12.5, 7.4)}));
    });
}

QIcon KivoIcons::openOutside(const QColor &color)
{
    return kivoIcon(color, [](QPainter &p) {
        // The frame is left open at its top right corner, from (11, 5) to (19, 13), where the
        // arrow passes out.
        QPainterPath box;
        box.moveTo(11, 5);
        box.lineTo(5, 5);
        box.lineTo(5, 19);
        box.lineTo(19, 19);
        box.lineTo(19, 13);
        p.drawPath(box);
        p.drawLine(QPointF(11, 13), QPointF(19, 5));
        p.drawLine(QPointF(14, 5), QPointF(19, 5));
        p.drawLine(QPointF(19, 5), QPointF(19, 10));
    });
}

QIcon KivoIcons::checkCircle(const QColor &color, bool filled)
{
    return kivoIcon(color, [filled](QPainter &p) {
        if (filled) {
            kivoIconCutDisc(p, kivoIconTick);
        } else {
            // Radius 9 plus half the stroke of 2 reaches 10, the radius of the filled disc, so
            // both forms have the same outer size.
            p.drawEllipse(QPointF(12, 12), 9, 9);
            kivoIconTick(p);
        }
    });
}

QIcon KivoIcons::circle(const QColor &color)
{
    // The same ring as the unfilled checkCircle(), so swapping one for the other does not shift
    // the outline.
    return kivoIcon(color, [](QPainter &p) { p.drawEllipse(QPointF(12, 12), 9, 9); });
}

QIcon KivoIcons::cancel(const QColor &color)
{
    return kivoIcon(color, [](QPainter &p) {
        kivoIconCutDisc(p, [](QPainter &q) {
            q.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
            q.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
        });
    });
}

QIcon KivoIcons::print(const QColor &color)
{
    return kivoIcon(color, [](QPainter &p) {
        // Paper in, the printer's body, and the printed sheet coming out.
        p.drawPolyline(QPolygonF({QPointF(7, 8.5), QPointF(7, 3.5), QPointF(17, 3.5), QPointF(17, 8.5)}));
        // The body's outline starts at (7, 16.5) and ends at (17, 16.5), leaving its lower edge
        // open where the sheet comes out.
        p.drawPolyline(QPolygonF({QPointF(7, 16.5), QPointF(4.5, 16.5), QPointF(3.5, 15.5), QPointF(3.5, 9.5),
                                  QPointF(4.5, 8.5), QPointF(19.5, 8.5), QPointF(20.5, 9.5), QPointF(20.5, 15.5),
                                  QPointF(19.5, 16.5), QPointF(17, 16.5)}));
        p.drawRect(QRectF(7, 13, 10, 7.5));
        kivoIconDot(p, QPointF(17.5, 11.5), 1);
    });
}

QIcon KivoIcons::search(const QColor &color)
{
    return kivoIcon(color, [](QPainter &p) {
        p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
        // The handle starts just outside the lens, whose edge on the diagonal lies near 15.1, so
        // the strokes join.
        p.drawLine(QPointF(15.5, 15.5), QPointF(20.5, 20.5));
    });
}

QIcon KivoIcons::attach(const QColor &color)
{
    return kivoIcon(color, [](QPainter &p) {
        QPainterPath clip;
        clip.moveTo(15.5, 7);
        clip.lineTo(15.5, 16.5);
        // From the right end at (15.5, 16.5) clockwise through the bottom to (8.5, 16.5).
        clip.arcTo(QRectF(8.5, 13, 7, 7), 0, -180);
        clip.lineTo(8.5, 6);
        // The upper bend goes over the top from (8.5, 6) to (18.5, 6); its box is wider than the
        // lower one, so the last leg runs outside the first.
        clip.arcTo(QRectF(8.5, 2.5, 10, 7), 180, -180);
        clip.lineTo(18.5, 17);
        p.drawPath(clip);
    });
}

QIcon KivoIcons::signOut(const QColor &color)
{
    return kivoIcon(color, [](QPainter &p) {
        QPainterPath door;
        door.moveTo(13, 5);
        door.lineTo(5, 5);
        door.lineTo(5, 19);
        door.lineTo(13, 19);
        p.drawPath(door);
        // The arrow starts inside the door frame and leaves through its open right side.
        p.drawLine(QPointF(10, 12), QPointF(20, 12));
        p.drawLine(QPointF(16, 8), QPointF(20, 12));
        p.drawLine(QPointF(16, 16), QPointF(20, 12));
    });
}
