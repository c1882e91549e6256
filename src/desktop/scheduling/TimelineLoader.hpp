#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/Timeline.hpp"
#include "timeline/GlanceProvider.hpp"

namespace kelda {

/// Asks the provider for timelines on a thread of its own and hands them to the thread of GLib's
/// main loop, so that reading a large snapshot never holds up drawing. Every widget waiting when a
/// load starts gets that load's timeline: the provider is stateless, so one read serves them all.
/// Asking again for a widget whose load has not started yet replaces that request.
class TimelineLoader {
public:
    using SharedTimeline = std::shared_ptr<const Timeline<GlanceEntry>>;
    /// Runs on the main loop's thread with the widget and ticket the timeline was asked for with.
    using Loaded = std::function<void(std::size_t widget, std::uint64_t ticket, SharedTimeline timeline)>;

    TimelineLoader(GlanceProvider provider, Loaded loaded);
    /// Waits for a load under way; what has not started is dropped. Destroy it only once the main
    /// loop has stopped, as what it delivers there refers to it.
    ~TimelineLoader();
    TimelineLoader(const TimelineLoader&) = delete;
    TimelineLoader& operator=(const TimelineLoader&) = delete;

    void request(std::size_t widget, std::uint64_t ticket);

    /// Lets go of `value` on the loader's thread: freeing a large snapshot takes time too.
    void release(std::shared_ptr<const void> value);

private:
    /// Wakes the worker after the main loop's current work; called with the mutex held.
    void startOnceIdle();
    void work(std::stop_token stop);

    GlanceProvider provider_;
    Loaded loaded_;
    std::mutex mutex_;
    std::condition_variable_any wanted_;
    std::map<std::size_t, std::uint64_t> pending_;  // widget → latest ticket
    bool startScheduled_ = false;
    std::vector<std::shared_ptr<const void>> released_;
    std::jthread worker_;
};

}  // namespace kelda
