#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

namespace kelda::testing {

/// Runs the default main context until `done` holds or `timeout` has passed; whether it holds.
/// `done` is looked at after each event, and every 10 ms for what other threads change.
inline bool runMainLoopUntil(const std::function<bool()>& done,
                             std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    bool timedOut = false;
    const guint timer = g_timeout_add(
        static_cast<guint>(timeout.count()),
        +[](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &timedOut);
    const guint ticker = g_timeout_add(10, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!done() && !timedOut) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(ticker);
    if (!timedOut) g_source_remove(timer);
    return done();
}

}  // namespace kelda::testing
