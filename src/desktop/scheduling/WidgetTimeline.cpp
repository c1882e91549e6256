#include "desktop/scheduling/WidgetTimeline.hpp"

#include <algorithm>

namespace kelda {

WidgetTimeline::WidgetTimeline(const Clock& providerClock, const Clock& wallClock, WallClockAlarm& alarm,
                               Request request, Show show)
    : providerClock_(&providerClock),
      wallClock_(&wallClock),
      alarm_(&alarm),
      request_(std::move(request)),
      show_(std::move(show)) {}

void WidgetTimeline::reload() {
    waitingForTimeline_ = true;
    request_(++latestTicket_);
}

WidgetTimeline::SharedTimeline WidgetTimeline::deliver(std::uint64_t ticket, SharedTimeline timeline) {
    if (ticket != latestTicket_ || timeline->entries.empty()) return nullptr;
    waitingForTimeline_ = false;
    wallClockOffset_ = wallClock_->now().secondsSince1970 - providerClock_->now().secondsSince1970;
    std::swap(timeline_, timeline);
    shown_.reset();
    wake();
    return timeline;
}

void WidgetTimeline::wake() {
    if (!timeline_ || waitingForTimeline_) return;
    const Date now = wallClock_->now();
    const Date reloadDate = onWallClock(timeline_->policy.reloadDate);
    // The entry on show is the last one whose date has come; before the first, the first.
    const std::vector<GlanceEntry>& entries = timeline_->entries;
    std::size_t current = 0;
    while (current + 1 < entries.size() && onWallClock(entries[current + 1].date) <= now) ++current;
    if (shown_ != current) {
        shown_ = current;
        show_(std::shared_ptr<const GlanceEntry>(timeline_, &entries[current]));
    }
    if (now >= reloadDate) {
        reload();
        return;
    }
    Date next = reloadDate;
    if (current + 1 < entries.size()) next = std::min(next, onWallClock(entries[current + 1].date));
    alarm_->setAt(next);
}

}  // namespace kelda
