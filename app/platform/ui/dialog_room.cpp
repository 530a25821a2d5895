#include "platform/ui/dialog_room.h"

#include <QGuiApplication>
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
    const QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen ? screen->availableGeometry().size() : smallestWindow;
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
} // namespace DialogRoom
