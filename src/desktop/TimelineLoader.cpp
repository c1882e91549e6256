#include "desktop/TimelineLoader.hpp"

#include <glib.h>

#include <memory>

namespace kelda {

namespace {

/// Runs `task` once on the default main context's thread.
void runOnMainLoop(std::function<void()> task) {
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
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
    {
        const std::scoped_lock lock(mutex_);
        pending_[widget] = ticket;
    }
    wanted_.notify_one();
}

void TimelineLoader::work(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (wanted_.wait(lock, stop, [this] { return !pending_.empty(); })) {
        const auto [widget, ticket] = *pending_.begin();
        pending_.erase(pending_.begin());
        lock.unlock();
        provider_.getTimeline({.isPreview = false}, [&](Timeline<GlanceEntry> timeline) {
            auto delivered = std::make_shared<Timeline<GlanceEntry>>(std::move(timeline));
            runOnMainLoop([loaded = loaded_, widget, ticket, delivered] { loaded(widget, ticket, std::move(*delivered)); });
        });
        lock.lock();
    }
}

}  // namespace kelda
