#include "platform/ui/dialog_room.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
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

void keepInside(QWidget *dialog, QRect area)
{
    if (!dialog->isWindow()) {
        return;
    }
    if (dialog->width() > area.width() - 2 * frameMargin || dialog->height() > area.height() - 2 * frameMargin) {
        fit(dialog, dialog->size(), area.size());
    }
    // The title bar and borders count: the frame is what must be seen.
    const QSize frame = dialog->frameGeometry().size().expandedTo(dialog->size());
    const QRect inner = area.marginsRemoved(QMargins(frameMargin, frameMargin, frameMargin, frameMargin));
    // Where it cannot fit, its top left (title and first fields) stays in sight.
    const int x = qMax(inner.left(), qMin(dialog->x(), inner.right() + 1 - frame.width()));
    const int y = qMax(inner.top(), qMin(dialog->y(), inner.bottom() + 1 - frame.height()));
    if (QPoint(x, y) != dialog->pos()) {
        dialog->move(x, y);
    }
}

void keepInside(QWidget *dialog)
{
    keepInside(dialog, screenArea(dialog->parentWidget() ? dialog->parentWidget() : dialog));
}
} // namespace DialogRoom
