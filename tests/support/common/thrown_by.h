#pragma once

#include <exception>
#include <functional>

// What `thrower` throws, caught; none when it returns.
inline std::exception_ptr thrownBy(const std::function<void()> &thrower)
{
    try {
        thrower();
    } catch (...) {
        return std::current_exception();
    }
    return {};
}
