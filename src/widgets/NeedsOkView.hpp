#pragma once

#include "platform/Environment.hpp"
#include "platform/View.hpp"
#include "timeline/GlanceEntry.hpp"

namespace kelda {

/// How many items the team waits on the user to approve, with the first of them.
struct NeedsOkView {
    /// The entry drawn; it outlives the view, which is built and used at once.
    const GlanceEntry& entry;

    View body(const Environment& environment) const;
};

}  // namespace kelda
