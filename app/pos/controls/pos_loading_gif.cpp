#include "pos/controls/pos_loading_gif.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
const QColor kLoadingTeal(0x21, 0x71, 0x85);
const QColor kLoadingGreen(0x2E, 0x9E, 0x5B);
} // namespace

PosLoadingGif::PosLoadingGif(int sideLength, QWidget *parent)
    : QWidget(parent)
    , m_side(qMax(1, sideLength))
{
    setObjectName(QStringLiteral("posLoading"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    m_timer.setInterval(frameIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &PosLoadingGif::advance);
}

void PosLoadingGif::setFrame(int frame)
{
    m_frame = ((frame % frameCount) + frameCount) % frameCount;
    // Only the animation's square: the screen beneath is drawn again under it alone.
    update(animationRect());
}

void PosLoadingGif::advance()
{
    setFrame(m_frame + 1);
}

QRect PosLoadingGif::animationRect() const
{
    // Fit inside the widget, never larger than the side length.
    const int side = qMin(m_side, qMin(width(), height()));
    return QRect((width() - side) / 2, (height() - side) / 2, side, side);
}

void PosLoadingGif::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void PosLoadingGif::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void PosLoadingGif::paintEvent(QPaintEvent *)
{
    const QRect area = animationRect();
    if (area.isEmpty()) {
        return;
    }
    // The frame is composed first and then laid down as one image at the reduced opacity, so
    // overlapping shapes do not add up.
    const qreal ratio = devicePixelRatioF();
    QImage frame(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    paintFrame(frame, area.width());

    QPainter painter(this);
    painter.setOpacity(drawOpacity);
    painter.drawImage(area.topLeft(), frame);
}

void PosLoadingGif::paintFrame(QImage &target, int side) const
{
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(side / 2.0, side / 2.0);
    const qreal unit = side / 100.0;

    // A white disc carrying a card and a coin, ringed by a spinner whose bright head turns
    // one step per frame.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(0, 0), 48 * unit, 48 * unit);

    const int dots = 12;
    const qreal step = 360.0 / dots;
    const qreal head = m_frame * 360.0 / frameCount;
    for (int i = 0; i < dots; ++i) {
        const qreal angle = i * step;
        const qreal behind = std::fmod(head - angle + 360.0, 360.0) / 360.0; // 0 at the head
        QColor colour = kLoadingTeal;
        colour.setAlphaF(float(1.0 - 0.85 * behind));
        painter.setBrush(colour);
        const qreal radians = angle * M_PI / 180.0;
        const QPointF centre(std::cos(radians) * 38 * unit, std::sin(radians) * 38 * unit);
        painter.drawEllipse(centre, (4.5 - 2.0 * behind) * unit, (4.5 - 2.0 * behind) * unit);
    }

    // The card.
    const QRectF card(-20 * unit, -13 * unit, 34 * unit, 22 * unit);
    painter.setBrush(kLoadingTeal);
    painter.drawRoundedRect(card, 3 * unit, 3 * unit);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(card.left(), card.top() + 5 * unit, card.width(), 4 * unit));

    // The coin, bobbing with the frames.
    const qreal bob = std::sin(m_frame * 2 * M_PI / frameCount) * 3 * unit;
    painter.setBrush(kLoadingGreen);
    painter.drawEllipse(QPointF(12 * unit, 10 * unit + bob), 10 * unit, 10 * unit);
    painter.setPen(QPen(Qt::white, 2 * unit));
    painter.setFont([&] {
        QFont f = font();
        f.setPixelSize(qMax(1, int(12 * unit)));
        f.setBold(true);
        return f;
    }());
    painter.drawText(QRectF(2 * unit, bob, 20 * unit, 20 * unit), Qt::AlignCenter, QStringLiteral("€"));
}
