#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "desktop/base/Diagnostics.hpp"
#include "desktop/base/MainLoopQueue.hpp"
#include "model/Store.hpp"
#include "platform/Timeline.hpp"
#include "timeline/GlanceProvider.hpp"

namespace kelda {

/// Asks the provider for timelines, and for the gallery's preview entry, on a thread of its own and
/// hands them to the thread of GLib's main loop, so that reading a large snapshot never holds up
/// drawing. Every widget waiting when a load starts gets that load's timeline: the provider is
/// stateless, so one read serves them all. Asking again for a widget whose load has not started yet
/// replaces that request; asking while a read is under way is answered by that read when the file
/// is still the one it read. The provider's snapshots keep only the list items some face shows,
/// and a file left unchanged since the last load is not decoded again: its timeline is still made
/// anew, for the time of the load.
class TimelineLoader {
public:
    using SharedTimeline = std::shared_ptr<const Timeline<GlanceEntry>>;
    /// Runs on the main loop's thread with the widget and ticket the timeline was asked for with.
    using Loaded = std::function<void(std::size_t widget, std::uint64_t ticket, SharedTimeline timeline)>;
    /// Runs on the main loop's thread with the preview entry.
    using PreviewLoaded = std::function<void(GlanceEntry entry)>;

    /// With `--verbose`, `diagnostics` tells when each read starts.
    TimelineLoader(GlanceProvider provider, Loaded loaded, Diagnostics diagnostics = {});
    /// Waits a moment for a load under way, then lets a read that hangs (a stalled network file
    /// system) go on alone: it hands nothing over and touches nothing of the loader's once it
    /// ends. What has not been handed over yet is dropped.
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
    /// What the worker and the loader share, which lives as long as either of them.
    struct Shared;

    /// The worker's loop; touches the loader only through what it posts to the main loop.
    static void work(const std::shared_ptr<Shared>& shared, TimelineLoader* loader, std::stop_token stop);

    Loaded loaded_;
    /// Who asked for the preview last, and the number of that ask; on the main loop's thread only.
    PreviewLoaded previewLoaded_;
    std::uint64_t previewAsk_ = 0;
    // Before the shared state, which points to it until the loader goes.
    MainLoopQueue mainLoop_;
    std::shared_ptr<Shared> shared_;
    std::jthread worker_;
};

}  // namespace kelda
