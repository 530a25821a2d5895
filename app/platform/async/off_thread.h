#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace Async {

// Replies at least this long are read on a worker: reading ten megabytes takes about a
// second, long enough to freeze the window.
inline constexpr qsizetype offThreadMinBytes = 256 * 1024;

// Runs `work` (a copyable callable that touches no widget and no object of the UI thread,
// returning a plain value) on a worker of the global thread pool when `bytes` is at least
// `minBytes`, else right away. What it throws is thrown to the awaiting coroutine unchanged,
// on the UI thread. The caller guards what it touches after the await, as after any other.
template <typename Work>
QCoro::Task<std::invoke_result_t<Work>> offThread(qsizetype bytes, Work work, qsizetype minBytes = offThreadMinBytes)
{
    using Result = std::invoke_result_t<Work>;
    if (bytes < minBytes) {
        co_return work();
    }
    struct Outcome
    {
        std::optional<Result> value;
        std::exception_ptr error;
    };
    // The value travels beside the future rather than in its result store: a store keeps a
    // copy until its watcher is deleted, later, on the UI thread, which would then free a
    // large result there while the caller believes it has let it go.
    auto outcome = std::make_shared<Outcome>();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, outcome, work = std::move(work)]() mutable {
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
        promise->finish();
    });
    co_await future;
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    co_return std::move(*outcome->value);
}

} // namespace Async
