#pragma once

#include <concepts>
#include <functional>

#include "platform/Date.hpp"
#include "platform/Timeline.hpp"

namespace kelda {

/// An entry the host can place on a timeline.
template <class Entry>
concept TimelineEntry = requires(const Entry& entry) {
    { entry.date } -> std::convertible_to<Date>;
};

/// The three requests the host makes of a widget's provider; each completion runs exactly once.
template <class Provider>
concept TimelineProvider = TimelineEntry<typename Provider::Entry> &&
    requires(const Provider& provider, const TimelineProviderContext& context,
             std::function<void(typename Provider::Entry)> entryCompletion,
             std::function<void(Timeline<typename Provider::Entry>)> timelineCompletion) {
        { provider.placeholder(context) } -> std::same_as<typename Provider::Entry>;
        provider.getSnapshot(context, entryCompletion);
        provider.getTimeline(context, timelineCompletion);
    };

}  // namespace kelda
