/*
 * Supplies the current time through one stateless clock shared by the process.
 */
#include "platform/Clock.hpp"

#include <chrono>

namespace kelda {

Date SystemClock::now() const {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return Date{std::chrono::duration<double>(sinceEpoch).count()};
}

const Clock& systemClock() {
    // Built on first call, thread-safely; callers keep only a reference.
    static const SystemClock clock;
    return clock;
}

}  // namespace kelda
