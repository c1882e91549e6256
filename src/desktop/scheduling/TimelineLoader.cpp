#include "desktop/scheduling/TimelineLoader.hpp"

#include <malloc.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "model/Container.hpp"

namespace kelda {

namespace {

/// Frees one block large enough to make glibc fold the small blocks freed into this thread's heap
/// and give back the free top of that heap, which malloc_trim leaves: a large snapshot's strings,
/// freed after a second one was read, would otherwise keep tens of megabytes there. Below the
/// size glibc maps on its own, so that it comes from the heap.
void foldFreedBlocks() {
    constexpr std::size_t foldingSize = 96 * 1024;
    void* volatile block = std::malloc(foldingSize);  // volatile: the pair must not be optimised away
    std::free(block);
}

}  // namespace

TimelineLoader::TimelineLoader(GlanceProvider provider, Loaded loaded, Diagnostics diagnostics)
    : provider_(provider),
      loaded_(std::move(loaded)),
      diagnostics_(diagnostics),
      worker_([this](std::stop_token stop) { work(stop); }) {}

TimelineLoader::~TimelineLoader() {
    worker_.request_stop();
    worker_.join();
}

void TimelineLoader::request(std::size_t widget, std::uint64_t ticket) {
    const std::scoped_lock lock(mutex_);
    pending_[widget] = ticket;
    startOnceIdle();
}

void TimelineLoader::requestPreview(PreviewLoaded loaded) {
    previewLoaded_ = std::move(loaded);
    const std::scoped_lock lock(mutex_);
    previewWanted_ = ++previewAsk_;
    startOnceIdle();
}

void TimelineLoader::withdrawPreview() {
    previewLoaded_ = nullptr;
    ++previewAsk_;
    const std::scoped_lock lock(mutex_);
    previewWanted_.reset();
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
    mainLoop_.post([this] {
        {
            const std::scoped_lock lock(mutex_);
            startScheduled_ = false;
        }
        wanted_.notify_one();
    });
}

void TimelineLoader::work(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (wanted_.wait(lock, stop, [this] {
        return (!pending_.empty() || !released_.empty() || previewWanted_) && !startScheduled_;
    })) {
        std::map<std::size_t, std::uint64_t> waiting = std::exchange(pending_, {});
        std::vector<std::shared_ptr<const void>> released = std::exchange(released_, {});
        const std::optional<std::uint64_t> preview = std::exchange(previewWanted_, std::nullopt);
        lock.unlock();
        released.clear();
        if (!waiting.empty()) {
            // Taken before the read opens the file, so that a change made while it reads shows.
            const std::optional<FileVersion> version = Store::snapshotVersion();
            tellWhenTooLarge(version);
            diagnostics_.line("read snapshot");
            provider_.getTimeline({.isPreview = false}, [&](Timeline<GlanceEntry> timeline) {
                auto shared = std::make_shared<const Timeline<GlanceEntry>>(std::move(timeline));
                addAskedMeanwhile(waiting, version);
                // The next read waits for the widgets to take this one and let go of the one
                // before, which the worker frees first: a reload asked for while a large snapshot
                // was read never holds three of them at once.
                {
                    const std::scoped_lock handOver(mutex_);
                    startScheduled_ = true;
                }
                mainLoop_.post([this, waiting = std::move(waiting), shared = std::move(shared)]() mutable {
                    for (const auto& [widget, ticket] : waiting) loaded_(widget, ticket, shared);
                    // Every widget may have dropped it as overtaken.
                    if (shared.use_count() == 1) release(std::move(shared));
                    {
                        const std::scoped_lock handedOver(mutex_);
                        startScheduled_ = false;
                    }
                    wanted_.notify_one();
                });
            });
        }
        if (preview) loadPreview(*preview);
        // A big snapshot's memory, and what reading it took, stays with the allocator once freed,
        // in the middle of its heaps; give it back to the system, as the host runs for days.
        foldFreedBlocks();
        ::malloc_trim(0);
        lock.lock();
    }
}

void TimelineLoader::tellWhenTooLarge(const std::optional<FileVersion>& version) {
    // The store refuses such a file without a word, as the extension says nothing; the person is
    // told once for each version of it.
    const bool tooLarge = version && version->size > snapshotSizeLimit;
    if (tooLarge && version != toldTooLarge_) {
        const auto container = containerLocation();
        diagnostics_.tell((container ? (*container / "glance.json").string() : std::string("glance.json")) +
                          ": larger than " + std::to_string(snapshotSizeLimit >> 20) +
                          " MiB, which no snapshot is; shown as none");
    }
    toldTooLarge_ = tooLarge ? version : std::nullopt;
}

void TimelineLoader::addAskedMeanwhile(std::map<std::size_t, std::uint64_t>& waiting,
                                      const std::optional<FileVersion>& version) {
    // Reading the same file again would give the same snapshot, after holding two large ones at once
    // and keeping the widgets waiting twice as long. The file is looked at after the asks are taken,
    // so a change that prompted one of them shows.
    std::map<std::size_t, std::uint64_t> asked;
    {
        const std::scoped_lock lock(mutex_);
        asked = std::exchange(pending_, {});
    }
    if (asked.empty()) return;
    if (version && Store::snapshotVersion() == version) {
        for (const auto& [widget, ticket] : asked) waiting[widget] = ticket;
        return;
    }
    const std::scoped_lock lock(mutex_);
    for (const auto& [widget, ticket] : asked) pending_.try_emplace(widget, ticket);
}

void TimelineLoader::loadPreview(std::uint64_t ask) {
    provider_.getSnapshot({.isPreview = true}, [&](GlanceEntry entry) {
        mainLoop_.post([this, ask, entry = std::move(entry)]() mutable {
            if (ask == previewAsk_ && previewLoaded_) previewLoaded_(std::move(entry));
        });
    });
}

}  // namespace kelda
