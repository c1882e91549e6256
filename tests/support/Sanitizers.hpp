#pragma once

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>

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

/// `environment` with the sanitizer options this test run was given, suppressions included, for a
/// program started with an environment of its own: without them a sanitized program reports what
/// the suppressions set aside, such as what fontconfig now and then leaves unfreed.
inline std::map<std::string, std::string> withSanitizerOptions(std::map<std::string, std::string> environment) {
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) environment[name] = value;
    }
    return environment;
}

}  // namespace kelda::testing
