#pragma once

#include <glib.h>

#include <cstdio>
#include <string_view>

namespace kelda {

/// With `--verbose`, one line per event on standard error, led by a monotonic time in seconds, so
/// that loads and frames can be timed against each other and against other programs.
class VerboseLog {
public:
    explicit VerboseLog(bool enabled) : enabled_(enabled) {}

    void line(std::string_view what) const {
        if (!enabled_) return;
        std::fprintf(stderr, "%.6f %.*s\n", static_cast<double>(g_get_monotonic_time()) / G_USEC_PER_SEC,
                     static_cast<int>(what.size()), what.data());
    }

private:
    bool enabled_;
};

}  // namespace kelda
