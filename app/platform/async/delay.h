#pragma once

#include "platform/app_export.h"

#include <QCoroTask>

#include <chrono>

namespace Async {

// Suspends the calling coroutine for `duration` without blocking the event loop.
APP_EXPORT QCoro::Task<void> delay(std::chrono::milliseconds duration);

} // namespace Async
