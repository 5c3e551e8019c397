#pragma once

#include <optional>

namespace Testing {

// The error of type E that `f()` throws, or none when it returns. Any other exception passes through.
template <typename E, typename F> std::optional<E> errorOf(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e;
    }
    return std::nullopt;
}

} // namespace Testing
