#include "platform/async/trust_ready.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace {
QFuture<void> &pendingLoad()
{
    static QFuture<void> load; // a default future counts as finished
    return load;
}
} // namespace

void TrustReady::loadBeside(std::function<void()> load)
{
    auto promise = std::make_shared<QPromise<void>>();
    pendingLoad() = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, load = std::move(load)] {
        try {
            load();
        } catch (...) {
            // A failed load leaves the system's authorities in force; requests must not wait forever.
        }
        promise->finish();
    });
}

QCoro::Task<void> TrustReady::ready()
{
    QFuture<void> load = pendingLoad();
    if (!load.isFinished()) {
        co_await load;
    }
}
