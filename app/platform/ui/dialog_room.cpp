/*
 * Computes sizes and positions that keep dialogs on the screen, and puts windows back when the
 * platform moves them. fit() and keptInside() share fitted() for the size, with screenArea()
 * giving the room. keepPlace() corrects a window once, whereas holdNativePlace() leaves a keeper
 * on it that acts each time a native surface is created.
 */
#include "platform/ui/dialog_room.h"

#include <QGuiApplication>
#include <QMargins>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace DialogRoom {
namespace {
// Room left around a dialog for its title bar and borders.
constexpr int frameMargin = 24;

// Remembers where the window was as its surface goes and restores that once a new one exists. As a
// child of the window it is deleted with it, which also cancels its pending timers.
class NativePlaceKeeper : public QObject
{
public:
    explicit NativePlaceKeeper(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("kivoNativePlaceKeeper"));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PlatformSurface) {
            const auto kind = static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType();
            if (kind == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed && m_window->isVisible()) {
                m_held = m_window->geometry().topLeft();
            } else if (kind == QPlatformSurfaceEvent::SurfaceCreated) {
                // The new surface gets its geometry once the widget finished making it.
                QTimer::singleShot(0, this, [this] { place(); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

    void place()
    {
        QWindow *native = m_window->windowHandle();
        // Without a remembered place the widget's own idea of its position is used. The remembered
        // one serves once, so a later surface does not return to an outdated spot.
        const QPoint at = m_held.value_or(m_window->geometry().topLeft());
        m_held.reset();
        // QWidget::geometry() and QWindow::position() both leave out the window frame, so the two
        // can be compared directly.
        if (native && m_window->isVisible() && native->position() != at) {
            native->setPosition(at);
        }
    }

private:
    QWidget *m_window;
    // Where the window was as the platform dropped its surface, if it said so.
    std::optional<QPoint> m_held;
};
} // namespace

QSize fitted(QSize wanted, QSize room)
{
    // A room of 1024 x 640 leaves 976 x 592, so a wanted 1200 x 500 becomes 976 x 500. A room
    // narrower than both margins gives 0, not a negative size.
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
    // With no screen at all, the smallest main window placed at the origin stands in.
    return screen ? screen->availableGeometry() : QRect(QPoint(0, 0), smallestWindow);
}

void fit(QWidget *dialog, QSize wanted)
{
    // The parent's screen counts when there is a parent, as that is where the dialog opens.
    fit(dialog, wanted, screenRoom(dialog->parentWidget() ? dialog->parentWidget() : dialog));
}

void fit(QWidget *dialog, QSize wanted, QSize room)
{
    const QSize size = fitted(wanted, room);
    // The minimum goes down first, because resize() does not go below it: with a minimum width of
    // 1000, a fitted width of 976 would otherwise not be reached.
    dialog->setMinimumSize(dialog->minimumSize().boundedTo(size));
    dialog->resize(size);
}

QRect keptInside(QRect wanted, QRect area)
{
    const QRect inner = area.marginsRemoved(QMargins(frameMargin, frameMargin, frameMargin, frameMargin));
    const QSize size = fitted(wanted.size(), area.size());
    // QRect::right() is the last pixel inside, hence the + 1. In an area 1024 wide at 0, a window
    // 300 wide wanted at x = 900 lands at 999 + 1 - 300 = 700. The outer qMax lets the left and
    // top margins win.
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
    // Checked again after the pending events, and skipped if the window was hidden or is already
    // in place. Here pos() and move() both include the frame, unlike the keeper's coordinates.
    QTimer::singleShot(0, window, [guarded, at] {
        if (guarded && guarded->isVisible() && guarded->pos() != at) {
            guarded->move(at);
        }
    });
}

void holdNativePlace(QWidget *window)
{
    QWindow *native = window ? window->windowHandle() : nullptr;
    if (!native) {
        return;
    }
    // Found by its name: the keeper has no meta-object of its own for a typed search.
    auto *keeper = static_cast<NativePlaceKeeper *>(
        window->findChild<QObject *>(QStringLiteral("kivoNativePlaceKeeper"), Qt::FindDirectChildrenOnly));
    // Repeated calls share one keeper, so the filter is not installed twice.
    if (!keeper) {
        keeper = new NativePlaceKeeper(window);
        native->installEventFilter(keeper);
    }
    // It may have been made anew already, by the show that brought the caller here.
    QTimer::singleShot(0, keeper, [keeper] { keeper->place(); });
}
} // namespace DialogRoom
