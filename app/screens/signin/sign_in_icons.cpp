/*
 * Paints the icons with QPainter instead of loading image files. Each public function hands a
 * drawing lambda to signInIcon, which prepares pen, scale and a clear pixmap and runs the lambda
 * once per size and pixel ratio. The lambdas therefore work in grid coordinates alone.
 */
#include "screens/signin/sign_in_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

#include <functional>

namespace {
// Draws on a 24 x 24 grid, scaled to each size the icon is asked for.
QIcon signInIcon(const QColor &color, const std::function<void(QPainter &)> &draw)
{
    QIcon icon;
    // Four sizes at two ratios give eight pixmaps, from which QIcon picks the best match.
    for (int size : {16, 24, 32, 48}) {
        for (qreal ratio : {1.0, 2.0}) {
            QPixmap pixmap(qRound(size * ratio), qRound(size * ratio));
            // Set before the painter is opened, so that it works in logical units. Size 24 at
            // ratio 2 is a 48 pixel pixmap, yet the scale below stays 24 / 24 = 1.
            pixmap.setDevicePixelRatio(ratio);
            // A new pixmap has undefined contents until it is filled.
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(size / 24.0, size / 24.0);
            QPen pen(color, 2.0);
            pen.setJoinStyle(Qt::RoundJoin);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            draw(painter);
            painter.end();
            icon.addPixmap(pixmap);
        }
    }
    return icon;
}
} // namespace

QIcon SignInIcons::mail(const QColor &color)
{
    return signInIcon(color, [](QPainter &p) {
        p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(3.5, 6.5), QPointF(12, 13), QPointF(20.5, 6.5)}));
    });
}

QIcon SignInIcons::lock(const QColor &color)
{
    return signInIcon(color, [](QPainter &p) {
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
        QPainterPath shackle;
        shackle.moveTo(8, 10.5);
        shackle.lineTo(8, 7.5);
        // Starts at the left of the box, (8, 7.5), and sweeps clockwise over the top to (16, 7.5);
        // a negative angle is clockwise in Qt.
        shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
        shackle.lineTo(16, 10.5);
        p.drawPath(shackle);
        // Set only now, so the keyhole is filled while the body and shackle stay outlines.
        p.setBrush(p.pen().color());
        p.drawEllipse(QPointF(12, 15.5), 1.2, 1.2);
    });
}

QIcon SignInIcons::eye(const QColor &color, bool struck)
{
    return signInIcon(color, [struck](QPainter &p) {
        QPainterPath outline;
        outline.moveTo(2.5, 12);
        // A quadratic curve reaches halfway to its control point: the upper lid peaks at y = 7.25,
        // the lower one at 16.75.
        outline.quadTo(12, 2.5, 21.5, 12);
        outline.quadTo(12, 21.5, 2.5, 12);
        p.drawPath(outline);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (struck) {
            p.drawLine(QPointF(4, 4), QPointF(20, 20));
        }
    });
}

QIcon SignInIcons::settings(const QColor &color)
{
    return signInIcon(color, [](QPainter &p) {
        // A gear: eight teeth around a ring.
        QPainterPath gear;
        const int teeth = 8;
        for (int i = 0; i < teeth * 2; ++i) {
            // Sixteen steps of 22.5 degrees, turned back by half a step. Step 0 spans -11.25 to
            // 11.25 at radius 9.5, a tooth centred on 0 degrees; step 1 is the gap at radius 7.
            const qreal angle = (i * 180.0 / teeth - 11.25) * M_PI / 180.0;
            const qreal next = ((i + 1) * 180.0 / teeth - 11.25) * M_PI / 180.0;
            const qreal r = (i % 2 == 0) ? 9.5 : 7.0;
            const QPointF a(12 + r * qCos(angle), 12 + r * qSin(angle));
            const QPointF b(12 + r * qCos(next), 12 + r * qSin(next));
            if (i == 0) {
                gear.moveTo(a);
            } else {
                gear.lineTo(a);
            }
            gear.lineTo(b);
        }
        gear.closeSubpath();
        p.drawPath(gear);
        p.drawEllipse(QPointF(12, 12), 3, 3);
    });
}
