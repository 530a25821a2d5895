#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Async {

// The outcome of one piece of work that one or several callers await: the work runs once and
// every waiter gets the same value or the same exception. Only the first succeed/fail counts.
// Hold it by shared_ptr; each waiter keeps it alive until it has resumed. Waiters resume on a
// later turn of the event loop, never inside the call that finishes the work.
template <typename T>
class SharedOutcome : public std::enable_shared_from_this<SharedOutcome<T>>
{
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

public:
    bool isFinished() const { return m_finished; }

    template <typename U = T>
        requires(!std::is_void_v<U>)
    void succeed(U value)
    {
        if (!m_finished) {
            m_value = std::move(value);
            finish();
        }
    }

    template <typename U = T>
        requires std::is_void_v<U>
    void succeed()
    {
        if (!m_finished) {
            m_value = std::monostate{};
            finish();
        }
    }

    void fail(std::exception_ptr error)
    {
        if (!m_finished) {
            m_error = std::move(error);
            finish();
        }
    }

    class Awaiter
    {
    public:
        explicit Awaiter(std::shared_ptr<SharedOutcome> outcome)
            : m_outcome(std::move(outcome))
        {
        }
        bool await_ready() const noexcept { return m_outcome->m_finished; }
        void await_suspend(std::coroutine_handle<> waiter) { m_outcome->m_waiters.push_back(waiter); }
        T await_resume() const
        {
            if (m_outcome->m_error) {
                std::rethrow_exception(m_outcome->m_error);
            }
            if constexpr (!std::is_void_v<T>) {
                return *m_outcome->m_value;
            }
        }

    private:
        std::shared_ptr<SharedOutcome> m_outcome;
    };

    // co_await outcome->wait()
    Awaiter wait() { return Awaiter(this->shared_from_this()); }

private:
    void finish()
    {
        m_finished = true;
        auto waiters = std::exchange(m_waiters, {});
        for (auto waiter : waiters) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
    }

    bool m_finished = false;
    std::optional<Stored> m_value;
    std::exception_ptr m_error;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace Async
