#pragma once

#include <chrono>

namespace kelda::testing {

/// Whether this build runs under a sanitizer: every allocation is then several times slower, and
/// freed memory waits in quarantine instead of going back to the system.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool underSanitizer = true;
#else
inline constexpr bool underSanitizer = false;
#endif

/// How promptly a program must answer, given as the bound for the ordinary build.
template <class Rep, class Period>
constexpr std::chrono::duration<Rep, Period> promptly(std::chrono::duration<Rep, Period> bound) {
    return underSanitizer ? bound * 5 : bound;
}

}  // namespace kelda::testing
