#pragma once

#include "platform/app_export.h"

#include <QRect>
#include <QSize>

class QWidget;

// Where a dialog may spread: it opens over the main window and must fit in the smallest one
// the application allows, and in the screen it is shown on.
namespace DialogRoom {
// The main window's smallest content.
inline constexpr QSize smallestWindow{1024, 640};

// `wanted`, no larger than `room` less a margin on every side for the window's frame.
APP_EXPORT QSize fitted(QSize wanted, QSize room);

// The area of the screen `widget` is on that windows may use (the primary screen's when it has none).
APP_EXPORT QSize screenRoom(const QWidget *widget);

// Sizes `dialog` to `wanted` within its screen, lowering a minimum size that would not fit.
APP_EXPORT void fit(QWidget *dialog, QSize wanted);
APP_EXPORT void fit(QWidget *dialog, QSize wanted, QSize room);

// The area of the screen `widget` is on that windows may use, where it lies on the desktop.
APP_EXPORT QRect screenArea(const QWidget *widget);

// `wanted` (a window's geometry) shrunk when larger than `area` and moved as little as needed
// to lie within it, a margin for the frame left on every side: a dialog that grows after it was
// placed keeps its buttons on the screen.
APP_EXPORT QRect keptInside(QRect wanted, QRect area);

// Puts `window` back at `at` now and once the events pending have run: a window the platform
// makes anew (a web view added to it does that) otherwise reopens at the screen's edge.
APP_EXPORT void keepPlace(QWidget *window, QPoint at);

// From now on, whenever the platform makes `window`'s native window anew (the first web view
// shown in it does: it needs another kind of surface), the new one is put where the widget
// still believes it is. Without that it opens at the screen's corner and, the widget's own
// position being unchanged, nothing else notices. A window not yet made is left alone.
APP_EXPORT void holdNativePlace(QWidget *window);
} // namespace DialogRoom
