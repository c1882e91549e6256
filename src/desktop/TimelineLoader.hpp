#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "host/Timeline.hpp"
#include "timeline/GlanceProvider.hpp"

namespace kelda {

/// Asks the provider for timelines on a thread of its own and hands each one to the thread of
/// GLib's main loop, so that reading a large snapshot never holds up drawing. Asking again for a
/// widget whose load has not started yet replaces that request rather than queueing another.
class TimelineLoader {
public:
    /// Runs on the main loop's thread with the widget and ticket the timeline was asked for with.
    using Loaded = std::function<void(std::size_t widget, std::uint64_t ticket, Timeline<GlanceEntry> timeline)>;

    TimelineLoader(GlanceProvider provider, Loaded loaded);
    /// Waits for a load under way; what has not started is dropped.
    ~TimelineLoader();
    TimelineLoader(const TimelineLoader&) = delete;
    TimelineLoader& operator=(const TimelineLoader&) = delete;

    void request(std::size_t widget, std::uint64_t ticket);

private:
    void work(std::stop_token stop);

    GlanceProvider provider_;
    Loaded loaded_;
    std::mutex mutex_;
    std::condition_variable_any wanted_;
    std::map<std::size_t, std::uint64_t> pending_;  // widget → latest ticket
    std::jthread worker_;
};

}  // namespace kelda
