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
    // The exception travels back by hand, whatever its type.
    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        Outcome outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        promise->addResult(std::move(outcome));
        promise->finish();
    });
    Outcome outcome = co_await future;
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    co_return std::move(*outcome.value);
}

} // namespace Async
