#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "desktop/base/Diagnostics.hpp"
#include "desktop/base/MainLoopQueue.hpp"
#include "host/Timeline.hpp"
#include "model/Store.hpp"
#include "timeline/GlanceProvider.hpp"

namespace kelda {

/// Asks the provider for timelines, and for the gallery's preview entry, on a thread of its own and
/// hands them to the thread of GLib's main loop, so that reading a large snapshot never holds up
/// drawing. Every widget waiting when a load starts gets that load's timeline: the provider is
/// stateless, so one read serves them all. Asking again for a widget whose load has not started yet
/// replaces that request; asking while a read is under way is answered by that read when the file
/// is still the one it read.
class TimelineLoader {
public:
    using SharedTimeline = std::shared_ptr<const Timeline<GlanceEntry>>;
    /// Runs on the main loop's thread with the widget and ticket the timeline was asked for with.
    using Loaded = std::function<void(std::size_t widget, std::uint64_t ticket, SharedTimeline timeline)>;
    /// Runs on the main loop's thread with the preview entry.
    using PreviewLoaded = std::function<void(GlanceEntry entry)>;

    /// With `--verbose`, `diagnostics` tells when each read starts.
    TimelineLoader(GlanceProvider provider, Loaded loaded, Diagnostics diagnostics = {});
    /// Waits for a load under way; what has not been handed over yet is dropped.
    ~TimelineLoader();
    TimelineLoader(const TimelineLoader&) = delete;
    TimelineLoader& operator=(const TimelineLoader&) = delete;

    void request(std::size_t widget, std::uint64_t ticket);

    /// Asks for the preview entry, for `loaded`; an earlier ask not answered yet is dropped. Call
    /// on the main loop's thread.
    void requestPreview(PreviewLoaded loaded);
    /// Drops the ask for the preview not answered yet, as its asker goes.
    void withdrawPreview();

    /// Lets go of `value` on the loader's thread: freeing a large snapshot takes time too.
    void release(std::shared_ptr<const void> value);

private:
    /// Wakes the worker after the main loop's current work; called with the mutex held.
    void startOnceIdle();
    void work(std::stop_token stop);
    /// Loads the preview entry for ask `ask`, and hands it over unless a later ask took its place.
    void loadPreview(std::uint64_t ask);

    /// Tells, once for each version, that the snapshot file is too large to be one.
    void tellWhenTooLarge(const std::optional<FileVersion>& version);

    /// Adds to `waiting` the widgets that asked while a read of `version` was under way, when the
    /// file is still that version; the others stay asking.
    void addAskedMeanwhile(std::map<std::size_t, std::uint64_t>& waiting, const std::optional<FileVersion>& version);

    GlanceProvider provider_;
    Loaded loaded_;
    Diagnostics diagnostics_;
    /// Who asked for the preview last, and the number of that ask; on the main loop's thread only.
    PreviewLoaded previewLoaded_;
    std::uint64_t previewAsk_ = 0;
    std::mutex mutex_;
    std::condition_variable_any wanted_;
    std::map<std::size_t, std::uint64_t> pending_;  // widget → latest ticket
    std::optional<std::uint64_t> previewWanted_;
    bool startScheduled_ = false;
    std::vector<std::shared_ptr<const void>> released_;
    /// The version of the snapshot file last told too large; on the worker's thread only.
    std::optional<FileVersion> toldTooLarge_;
    // Before the worker, so that it is there for as long as the worker runs.
    MainLoopQueue mainLoop_;
    std::jthread worker_;
};

}  // namespace kelda
