#pragma once

// Runs a task to completion in a test. QCoro::waitFor hangs on a task that throws, so the
// task is wrapped in one that catches and reports the exception instead.

#include <QCoroTask>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

template <typename T>
struct TaskOutcome
{
    std::optional<T> value;
    std::exception_ptr error;

    bool ok() const { return !error; }
    // Rethrows the exception as `E` and returns it; nullopt when the task succeeded or failed otherwise.
    template <typename E>
    std::optional<E> errorAs() const
    {
        if (!error) {
            return std::nullopt;
        }
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }
    std::string what() const
    {
        if (!error) {
            return {};
        }
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            return e.what();
        } catch (...) {
            return "unknown exception";
        }
    }
};

struct Nothing
{
};

namespace Detail {
template <typename T>
QCoro::Task<TaskOutcome<std::conditional_t<std::is_void_v<T>, Nothing, T>>> catching(QCoro::Task<T> task)
{
    TaskOutcome<std::conditional_t<std::is_void_v<T>, Nothing, T>> out;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out.value = Nothing{};
        } else {
            out.value = co_await std::move(task);
        }
    } catch (...) {
        out.error = std::current_exception();
    }
    co_return out;
}
} // namespace Detail

template <typename T>
auto awaitTask(QCoro::Task<T> task)
{
    return QCoro::waitFor(Detail::catching<T>(std::move(task)));
}
