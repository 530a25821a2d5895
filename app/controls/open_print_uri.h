#pragma once

#include "platform/app_export.h"

#include <QCoroTask>
#include <QUrl>

// Hands `address` to the system's browser, outside the application. Raises a StateError
// with the text the operator reads when nothing could open it; other launcher failures
// pass through unchanged.
APP_EXPORT QCoro::Task<void> openPrintUri(QUrl address);
