#include "desktop/scheduling/TimelineLoader.hpp"

#include <malloc.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/scheduling/SnapshotCache.hpp"
#include "model/Container.hpp"
#include "widgets/ListLimits.hpp"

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

// How long a loader that goes waits for a read under way before it lets the read go on alone:
// well inside the second a host has to end in once asked.
constexpr auto readAwaitedAtMost = std::chrono::milliseconds(300);

}  // namespace

struct TimelineLoader::Shared {
    Diagnostics diagnostics;
    /// The provider's snapshots: only what faces show is kept, and an unchanged file is not
    /// decoded again. On the worker's thread only.
    SnapshotCache snapshots;
    GlanceProvider provider;
    std::mutex mutex;
    std::condition_variable_any wanted;
    std::map<std::size_t, std::uint64_t> pending;  // widget → latest ticket
    std::optional<std::uint64_t> previewWanted;
    bool startScheduled = false;
    std::vector<std::shared_ptr<const void>> released;
    /// The version of the snapshot file last told too large; on the worker's thread only.
    std::optional<FileVersion> toldTooLarge;
    /// The loader's queue to the main loop, until the loader goes; then the worker posts nothing.
    MainLoopQueue* mainLoop = nullptr;
    /// Whether the worker is done, for the loader waiting for it.
    bool finished = false;
    std::condition_variable finishedChanged;

    Shared(const GlanceProvider& asked, Diagnostics told, MainLoopQueue& queue)
        : diagnostics(told),
          snapshots(itemsAnyFaceShows, systemClock(), told),
          provider(asked.takingSnapshotsFrom(snapshots)),
          mainLoop(&queue) {}

    /// Posts `work` to the main loop while the loader is there; called with the mutex held.
    void post(std::function<void()> work) {
        if (mainLoop) mainLoop->post(std::move(work));
    }

    /// Wakes the worker after the main loop's current work; called with the mutex held.
    void startOnceIdle() {
        // The worker starts once the main loop is done with what it is doing, so that the widgets
        // asking in one go, as after a change of the snapshot, share one load, and what they let go
        // of is freed in one wake-up.
        if (startScheduled) return;
        startScheduled = true;
        post([this] {
            {
                const std::scoped_lock lock(mutex);
                startScheduled = false;
            }
            wanted.notify_one();
        });
    }

    /// Tells, once for each version, that the snapshot file is too large to be one.
    void tellWhenTooLarge(const std::optional<FileVersion>& version) {
        // The store refuses such a file without a word, as the extension says nothing; the person
        // is told once for each version of it.
        const bool tooLarge = version && version->size > snapshotSizeLimit;
        if (tooLarge && version != toldTooLarge) {
            const auto snapshot = snapshotLocation();
            diagnostics.tell((snapshot ? snapshot->string() : std::string(snapshotFileName)) +
                             ": larger than " + std::to_string(snapshotSizeLimit >> 20) +
                             " MiB, which no snapshot is; shown as none");
        }
        toldTooLarge = tooLarge ? version : std::nullopt;
    }

    /// Adds to `waiting` the widgets that asked while a read of `version` was under way, when the
    /// file is still that version; the others stay asking.
    void addAskedMeanwhile(std::map<std::size_t, std::uint64_t>& waiting, const std::optional<FileVersion>& version) {
        // Reading the same file again would give the same snapshot, after holding two large ones at
        // once and keeping the widgets waiting twice as long. The file is looked at after the asks
        // are taken, so a change that prompted one of them shows.
        std::map<std::size_t, std::uint64_t> asked;
        {
            const std::scoped_lock lock(mutex);
            asked = std::exchange(pending, {});
        }
        if (asked.empty()) return;
        if (version && Store::snapshotVersion() == version) {
            for (const auto& [widget, ticket] : asked) waiting[widget] = ticket;
            return;
        }
        const std::scoped_lock lock(mutex);
        for (const auto& [widget, ticket] : asked) pending.try_emplace(widget, ticket);
    }
};

TimelineLoader::TimelineLoader(GlanceProvider provider, Loaded loaded, Diagnostics diagnostics)
    : loaded_(std::move(loaded)),
      shared_(std::make_shared<Shared>(provider, diagnostics, mainLoop_)),
      worker_([shared = shared_, this](std::stop_token stop) { work(shared, this, stop); }) {}

TimelineLoader::~TimelineLoader() {
    worker_.request_stop();
    std::unique_lock lock(shared_->mutex);
    if (shared_->finishedChanged.wait_for(lock, readAwaitedAtMost, [this] { return shared_->finished; })) {
        lock.unlock();
        worker_.join();
        return;
    }
    // From here on the worker posts nothing: what it may still touch is the shared state, which it holds.
    shared_->mainLoop = nullptr;
    lock.unlock();
    worker_.detach();
}

void TimelineLoader::request(std::size_t widget, std::uint64_t ticket) {
    const std::scoped_lock lock(shared_->mutex);
    shared_->pending[widget] = ticket;
    shared_->startOnceIdle();
}

void TimelineLoader::requestPreview(PreviewLoaded loaded) {
    previewLoaded_ = std::move(loaded);
    const std::scoped_lock lock(shared_->mutex);
    shared_->previewWanted = ++previewAsk_;
    shared_->startOnceIdle();
}

void TimelineLoader::withdrawPreview() {
    previewLoaded_ = nullptr;
    ++previewAsk_;
    const std::scoped_lock lock(shared_->mutex);
    shared_->previewWanted.reset();
}

void TimelineLoader::release(std::shared_ptr<const void> value) {
    if (!value) return;
    const std::scoped_lock lock(shared_->mutex);
    shared_->released.push_back(std::move(value));
    shared_->startOnceIdle();
}

void TimelineLoader::work(const std::shared_ptr<Shared>& shared, TimelineLoader* loader, std::stop_token stop) {
    // The loader is touched only by work posted to the main loop, which runs only while the loader
    // is there: its queue drops what it still holds when it goes.
    Shared& state = *shared;
    std::unique_lock lock(state.mutex);
    while (state.wanted.wait(lock, stop, [&state] {
        return (!state.pending.empty() || !state.released.empty() || state.previewWanted) && !state.startScheduled;
    })) {
        std::map<std::size_t, std::uint64_t> waiting = std::exchange(state.pending, {});
        std::vector<std::shared_ptr<const void>> released = std::exchange(state.released, {});
        const std::optional<std::uint64_t> preview = std::exchange(state.previewWanted, std::nullopt);
        lock.unlock();
        released.clear();
        if (!waiting.empty()) {
            // Taken before the read opens the file, so that a change made while it reads shows.
            const std::optional<FileVersion> version = Store::snapshotVersion();
            state.tellWhenTooLarge(version);
            state.diagnostics.line("read snapshot");
            state.provider.getTimeline({.isPreview = false}, [&](Timeline<GlanceEntry> timeline) {
                auto timelineShared = std::make_shared<const Timeline<GlanceEntry>>(std::move(timeline));
                state.addAskedMeanwhile(waiting, version);
                // The next read waits for the widgets to take this one and let go of the one
                // before, which the worker frees first: a reload asked for while a large snapshot
                // was read never holds three of them at once.
                const std::scoped_lock handOver(state.mutex);
                state.startScheduled = true;
                state.post([&state, loader, waiting = std::move(waiting), timelineShared = std::move(timelineShared)]() mutable {
                    for (const auto& [widget, ticket] : waiting) loader->loaded_(widget, ticket, timelineShared);
                    // Every widget may have dropped it as overtaken.
                    if (timelineShared.use_count() == 1) loader->release(std::move(timelineShared));
                    {
                        const std::scoped_lock handedOver(state.mutex);
                        state.startScheduled = false;
                    }
                    state.wanted.notify_one();
                });
            });
        }
        if (preview) {
            state.provider.getSnapshot({.isPreview = true}, [&](GlanceEntry entry) {
                const std::scoped_lock handOver(state.mutex);
                state.post([loader, ask = *preview, entry = std::move(entry)]() mutable {
                    if (ask == loader->previewAsk_ && loader->previewLoaded_) loader->previewLoaded_(std::move(entry));
                });
            });
        }
        // A big snapshot's memory, and what reading it took, stays with the allocator once freed,
        // in the middle of its heaps; give it back to the system, as the host runs for days.
        foldFreedBlocks();
        ::malloc_trim(0);
        lock.lock();
    }
    state.finished = true;
    state.finishedChanged.notify_all();
}

}  // namespace kelda
