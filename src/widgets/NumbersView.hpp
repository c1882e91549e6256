#pragma once

#include "platform/Environment.hpp"
#include "platform/View.hpp"
#include "timeline/GlanceEntry.hpp"

namespace kelda {

/// Up to three of today's figures: stacked in the small family, as tiles in a row otherwise.
struct NumbersView {
    /// The entry drawn; it outlives the view, which is built and used at once.
    const GlanceEntry& entry;

    View body(const Environment& environment) const;
};

}  // namespace kelda
