/*
 * Awaits a local single-shot timer, which lives in the coroutine's frame until it fires.
 */
#include "platform/async/delay.h"

#include <QCoroTimer>
#include <QTimer>

namespace Async {

QCoro::Task<void> delay(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

} // namespace Async
