/*
 * Dims a window with a child widget laid over it and swallows user input through an
 * application-wide event filter. The block starts in the constructor, which also shows the cover,
 * and lasts until the object is deleted.
 */
#include "platform/ui/input_barrier.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

InputBarrier::InputBarrier(QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("inputBarrier"));
    setAttribute(Qt::WA_NoSystemBackground);
    auto *layout = new QVBoxLayout(this);
    auto *busy = new QProgressBar(this);
    // An empty range makes the bar a busy indicator without a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(160);
    layout->addStretch();
    layout->addWidget(busy, 0, Qt::AlignCenter);
    layout->addStretch();
    setGeometry(window->rect());
    window->installEventFilter(this);
    qApp->installEventFilter(this);
    raise();
    show();
}

InputBarrier::~InputBarrier() = default;

bool InputBarrier::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        // The window still has to handle its own resize.
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
        // Qt delivers input to a window object before the widget in it, so both kinds are stopped.
        // Painting and timers pass, which keeps the busy bar moving.
        return watched->isWidgetType() || watched->isWindowType();
    default:
        return false;
    }
}

void InputBarrier::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
}
