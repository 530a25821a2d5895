#pragma once

#include <QCoroTask>
#include <QList>

#include <exception>
#include <utility>
#include <vector>

namespace Async {

// Waits for every one of `tasks`, which are already running side by side (a task starts when
// it is called), and returns their values in the same order. Every task is awaited even when
// one fails, so none is left running unobserved; then the failure of the first failed task in
// list order is raised.
template <typename T>
QCoro::Task<QList<T>> whenAll(std::vector<QCoro::Task<T>> tasks)
{
    QList<T> values;
    values.reserve(qsizetype(tasks.size()));
    std::exception_ptr firstFailure;
    for (QCoro::Task<T> &task : tasks) {
        try {
            values.append(co_await std::move(task));
        } catch (...) {
            if (!firstFailure) {
                firstFailure = std::current_exception();
            }
            values.append(T{});
        }
    }
    if (firstFailure) {
        std::rethrow_exception(firstFailure);
    }
    co_return values;
}

} // namespace Async
