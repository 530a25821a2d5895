#pragma once

#include "platform/app_export.h"

class QWidget;

// Keeps the mouse wheel from changing a selector the operator only scrolls past: unless it was
// reached from the keyboard (Tab), the selector ignores the wheel and the page under it
// scrolls instead, even when a click left it focused.
namespace WheelGuard {
APP_EXPORT void install(QWidget *selector);
// Every drop-down and spin box inside `root`.
APP_EXPORT void installAll(QWidget *root);
} // namespace WheelGuard
