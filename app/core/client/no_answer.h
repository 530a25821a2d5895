#pragma once

#include "core/errors/quenzor_exception.h"

#include <QCoroTask>

#include <type_traits>

// "O servidor não respondeu.": what a call meets when no answer will come, because the reply
// was empty or because the screen or module that was to take it is gone.
inline QuenzorException noAnswer()
{
    return QuenzorException(QStringLiteral("O servidor não respondeu."), QStringLiteral("SERVICE_ERROR"));
}

// The same failure as a task, for a callback whose owner is gone: awaiting it throws.
template <typename T = void>
QCoro::Task<T> noAnswerTask()
{
    throw noAnswer();
    if constexpr (std::is_void_v<T>) {
        co_return;
    } else {
        co_return T();
    }
}
