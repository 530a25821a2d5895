/*
 * Races a network reply against a single-shot timer. On expiry the timer sets a flag and aborts
 * the reply, which ends the wait.
 */
#include "platform/async/deadline.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace Async {

DeadlineExceeded::DeadlineExceeded()
    : std::runtime_error("deadline exceeded")
{
}

DeadlineExceeded::~DeadlineExceeded() = default;

QCoro::Task<void> finishWithin(QNetworkReply *reply, std::chrono::milliseconds deadline)
{
    QPointer<QNetworkReply> guard(reply);
    bool expired = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [&expired, guard] {
        expired = true;
        if (guard) {
            guard->abort();
        }
    });
    timer.start(deadline);
    if (!reply->isFinished()) {
        co_await reply;
    }
    timer.stop();
    // An aborted reply finishes like one cancelled elsewhere; only the flag tells them apart.
    if (expired) {
        throw DeadlineExceeded();
    }
}

} // namespace Async
