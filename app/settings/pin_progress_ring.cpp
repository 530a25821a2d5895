/*
 * Draws a three-quarter arc that a timer turns by 30 degrees every 50 ms, a full turn in 600 ms;
 * the timer runs only while the widget is shown.
 */
#include "settings/pin_progress_ring.h"

#include <QPainter>
#include <QTimer>

PinProgressRing::PinProgressRing(QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    setFixedSize(18, 18);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void PinProgressRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::ButtonText), 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated start
    // turns the ring clockwise.
    painter.drawArc(QRectF(1, 1, 16, 16), -m_angle * 16, 270 * 16);
}

void PinProgressRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void PinProgressRing::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}
