#include "desktop/scheduling/TimelineLoader.hpp"

#include <glib.h>
#include <malloc.h>

#include <utility>

namespace kelda {

namespace {

/// Runs `task` once on the default main context's thread, after what that thread is doing now.
void runOnMainLoop(std::function<void()> task) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace

TimelineLoader::TimelineLoader(GlanceProvider provider, Loaded loaded)
    : provider_(provider), loaded_(std::move(loaded)), worker_([this](std::stop_token stop) { work(stop); }) {}

TimelineLoader::~TimelineLoader() {
    worker_.request_stop();
    worker_.join();
}

void TimelineLoader::request(std::size_t widget, std::uint64_t ticket) {
    const std::scoped_lock lock(mutex_);
    pending_[widget] = ticket;
    startOnceIdle();
}

void TimelineLoader::release(std::shared_ptr<const void> value) {
    if (!value) return;
    const std::scoped_lock lock(mutex_);
    released_.push_back(std::move(value));
    startOnceIdle();
}

void TimelineLoader::startOnceIdle() {
    // The worker starts once the main loop is done with what it is doing, so that the widgets
    // asking in one go, as after a change of the snapshot, share one load, and what they let go of
    // is freed in one wake-up.
    if (startScheduled_) return;
    startScheduled_ = true;
    runOnMainLoop([this] {
        {
            const std::scoped_lock lock(mutex_);
            startScheduled_ = false;
        }
        wanted_.notify_one();
    });
}

void TimelineLoader::work(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (wanted_.wait(lock, stop, [this] { return (!pending_.empty() || !released_.empty()) && !startScheduled_; })) {
        std::map<std::size_t, std::uint64_t> waiting = std::exchange(pending_, {});
        std::vector<std::shared_ptr<const void>> released = std::exchange(released_, {});
        lock.unlock();
        if (!released.empty()) {
            released.clear();
            // A big snapshot's memory stays with the allocator once freed, in the middle of its
            // heaps; give it back to the system, as the host runs for days.
            ::malloc_trim(0);
        }
        if (!waiting.empty()) {
            provider_.getTimeline({.isPreview = false}, [&](Timeline<GlanceEntry> timeline) {
                auto shared = std::make_shared<const Timeline<GlanceEntry>>(std::move(timeline));
                runOnMainLoop([this, waiting = std::move(waiting), shared = std::move(shared)]() mutable {
                    for (const auto& [widget, ticket] : waiting) loaded_(widget, ticket, shared);
                    // Every widget may have dropped it as overtaken.
                    if (shared.use_count() == 1) release(std::move(shared));
                });
            });
        }
        lock.lock();
    }
}

}  // namespace kelda
