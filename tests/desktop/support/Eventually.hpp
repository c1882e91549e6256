#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace kelda::testing {

/// Waits up to `timeout` until `condition` holds, checking every 20 ms; whether it came to hold.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

/// How long a test gives what must NOT happen (a second launch, a reload, another line) to show:
/// an absence has no condition to wait on. Well above what the host takes to do the same when asked.
constexpr std::chrono::milliseconds quietSpan{500};

/// Lets `span` pass before a test looks for what must not have happened.
inline void sitOut(std::chrono::milliseconds span = quietSpan) { std::this_thread::sleep_for(span); }

}  // namespace kelda::testing
