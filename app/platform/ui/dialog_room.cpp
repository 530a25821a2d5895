#include "platform/ui/dialog_room.h"

#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace DialogRoom {
namespace {
// Room left around a dialog for its title bar and borders.
constexpr int frameMargin = 24;
} // namespace

QSize fitted(QSize wanted, QSize room)
{
    const QSize inner(qMax(0, room.width() - 2 * frameMargin), qMax(0, room.height() - 2 * frameMargin));
    return wanted.boundedTo(inner);
}

QSize screenRoom(const QWidget *widget)
{
    return screenArea(widget).size();
}

QRect screenArea(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen ? screen->availableGeometry() : QRect(QPoint(0, 0), smallestWindow);
}

void fit(QWidget *dialog, QSize wanted)
{
    fit(dialog, wanted, screenRoom(dialog->parentWidget() ? dialog->parentWidget() : dialog));
}

void fit(QWidget *dialog, QSize wanted, QSize room)
{
    const QSize size = fitted(wanted, room);
    dialog->setMinimumSize(dialog->minimumSize().boundedTo(size));
    dialog->resize(size);
}

QRect keptInside(QRect wanted, QRect area)
{
    const QRect inner = area.marginsRemoved(QMargins(frameMargin, frameMargin, frameMargin, frameMargin));
    const QSize size = fitted(wanted.size(), area.size());
    const int x = qMax(inner.left(), qMin(wanted.x(), inner.right() + 1 - size.width()));
    const int y = qMax(inner.top(), qMin(wanted.y(), inner.bottom() + 1 - size.height()));
    return QRect(QPoint(x, y), size);
}

void keepPlace(QWidget *window, QPoint at)
{
    if (!window) {
        return;
    }
    if (window->pos() != at) {
        window->move(at);
    }
    const QPointer<QWidget> guarded(window);
    QTimer::singleShot(0, window, [guarded, at] {
        if (guarded && guarded->isVisible() && guarded->pos() != at) {
            guarded->move(at);
        }
    });
}
} // namespace DialogRoom
