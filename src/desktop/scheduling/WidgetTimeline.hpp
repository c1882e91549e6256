#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "desktop/scheduling/WallClockAlarm.hpp"
#include "platform/Clock.hpp"
#include "platform/Timeline.hpp"
#include "timeline/GlanceEntry.hpp"

namespace kelda {

/// Keeps one placed widget on its timeline, as the platform's host does: shows each entry from its
/// date on and asks for a new timeline once the reload policy's date has come, judged by the wall
/// clock. Dates are the provider's; they are carried over to the wall clock when a timeline arrives,
/// so a provider with a fixed clock is asked again after the same interval of real time.
class WidgetTimeline {
public:
    /// Asks for a new timeline; the answer comes back through `deliver` with the same ticket.
    using Request = std::function<void(std::uint64_t ticket)>;
    /// Shows an entry, which points into the timeline it came with.
    using Show = std::function<void(std::shared_ptr<const GlanceEntry>)>;
    /// Timelines are shared: several widgets asking at once get the same one.
    using SharedTimeline = std::shared_ptr<const Timeline<GlanceEntry>>;

    WidgetTimeline(const Clock& providerClock, const Clock& wallClock, WallClockAlarm& alarm, Request request,
                   Show show);

    /// Asks for a new timeline now; the entry on show stays until it arrives.
    void reload();

    /// Takes a timeline asked for with `ticket`; one overtaken by a later request is dropped.
    /// Returns the timeline it replaced, so that the caller can let go of a large snapshot where
    /// that holds nothing up.
    SharedTimeline deliver(std::uint64_t ticket, SharedTimeline timeline);

    /// Judges the time afresh: the alarm went off or the wall clock was set.
    void wake();

    /// Whether a timeline has arrived yet.
    bool hasTimeline() const { return timeline_ != nullptr; }

private:
    /// The wall-clock instant of a provider date of the timeline on show.
    Date onWallClock(Date providerDate) const { return providerDate.addingTimeInterval(wallClockOffset_); }

    const Clock* providerClock_;
    const Clock* wallClock_;
    WallClockAlarm* alarm_;
    Request request_;
    Show show_;
    std::uint64_t latestTicket_ = 0;
    bool waitingForTimeline_ = false;
    SharedTimeline timeline_;
    double wallClockOffset_ = 0;
    std::optional<std::size_t> shown_;
};

}  // namespace kelda
