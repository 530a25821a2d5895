/*
 * Paints a translucent layer over a window and keeps it at the window's size through an event
 * filter on that window. It starts hidden and transparent to the mouse; cover() shows it, and
 * setCatchesPresses() decides whether presses reach it.
 */
#include "platform/ui/dialog_scrim.h"

#include "platform/ui/kivo_style.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

// `window` must not be null: it is the parent, and its resize events are watched.
DialogScrim::DialogScrim(QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("dialogScrim"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    window->installEventFilter(this);
    hide();
}

void DialogScrim::cover()
{
    // Sized afresh on each call, then raised above children added since the last one.
    setGeometry(parentWidget()->rect());
    raise();
    show();
}

void DialogScrim::setCatchesPresses(bool on)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
}

void DialogScrim::mousePressEvent(QMouseEvent *event)
{
    // An accepted press is not passed on to the parent window.
    event->accept();
    Q_EMIT pressed();
}

bool DialogScrim::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void DialogScrim::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), KivoStyle::scrim());
}
