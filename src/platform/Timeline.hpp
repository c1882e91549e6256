#pragma once

#include <vector>

#include "platform/Date.hpp"

namespace kelda {

/// What the host passes to every provider call.
struct TimelineProviderContext {
    /// True while the widget is drawn in the widget gallery.
    bool isPreview = false;
};

/// When the host should ask for the next timeline.
struct TimelineReloadPolicy {
    /// Ask again at the earliest at this instant.
    Date reloadDate;

    static TimelineReloadPolicy after(Date date) { return TimelineReloadPolicy{date}; }

    bool operator==(const TimelineReloadPolicy&) const = default;
};

/// Entries the host shows in order, and when to ask again.
template <class Entry>
struct Timeline {
    std::vector<Entry> entries;
    TimelineReloadPolicy policy;

    bool operator==(const Timeline&) const = default;
};

}  // namespace kelda
