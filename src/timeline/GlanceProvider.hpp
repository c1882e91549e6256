#pragma once

#include <functional>

#include "platform/Clock.hpp"
#include "platform/Timeline.hpp"
#include "timeline/GlanceEntry.hpp"
#include "timeline/SnapshotSource.hpp"

namespace kelda {

/// The one timeline provider all five widgets share. It keeps no state: every request reads the
/// snapshot file anew, unless it is given another source of snapshots; the only other thing
/// injected is where "now" comes from.
class GlanceProvider {
public:
    using Entry = GlanceEntry;

    /// How often a timeline asks to be replaced.
    static constexpr double refreshInterval = 900;

    explicit GlanceProvider(const Clock& clock = systemClock(), const SnapshotSource& source = storeSnapshots())
        : clock_(&clock), source_(&source) {}

    /// The same provider, taking its snapshots from `source`.
    GlanceProvider takingSnapshotsFrom(const SnapshotSource& source) const { return GlanceProvider(*clock_, source); }

    /// An entry for the first layout: now, with the built-in sample. Never reads the file.
    GlanceEntry placeholder(const TimelineProviderContext& context) const;

    /// One entry from the file; in the gallery, the sample stands in for a missing or empty snapshot.
    void getSnapshot(const TimelineProviderContext& context, const std::function<void(GlanceEntry)>& completion) const;

    /// A one-entry timeline from the file, to be replaced 900 seconds after the load.
    void getTimeline(const TimelineProviderContext& context,
                     const std::function<void(Timeline<GlanceEntry>)>& completion) const;

private:
    const Clock* clock_;
    const SnapshotSource* source_;
};

}  // namespace kelda
