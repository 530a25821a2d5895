#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// Starts `task` from a slot. The result and any exception reach the callbacks only while
// `owner` is alive; no exception ever escapes. Callbacks take the result by value.
namespace TaskRunner {

namespace Detail {
template <typename T, typename OnDone, typename OnError>
QCoro::Task<void> drive(QPointer<QObject> owner, QCoro::Task<T> task, OnDone onDone, OnError onError)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            if (owner) {
                onDone();
            }
        } else {
            T value = co_await std::move(task);
            if (owner) {
                onDone(std::move(value));
            }
        }
    } catch (...) {
        if (owner) {
            onError(std::current_exception());
        }
    }
}
} // namespace Detail

template <typename T, typename OnDone, typename OnError>
void run(QObject *owner, QCoro::Task<T> task, OnDone onDone, OnError onError)
{
    Detail::drive<T>(QPointer<QObject>(owner), std::move(task), std::move(onDone), std::move(onError));
}

// For tasks whose outcome the caller handles inside the task itself.
inline void run(QObject *owner, QCoro::Task<void> task)
{
    run<void>(owner, std::move(task), [] {}, [](std::exception_ptr) {});
}

} // namespace TaskRunner
