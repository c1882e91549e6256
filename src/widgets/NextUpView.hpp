#pragma once

#include "platform/Environment.hpp"
#include "platform/View.hpp"
#include "timeline/GlanceEntry.hpp"

namespace kelda {

/// The next meeting or call, with a Join button for a secure online meeting in the medium family.
struct NextUpView {
    /// The entry drawn; it outlives the view, which is built and used at once.
    const GlanceEntry& entry;

    View body(const Environment& environment) const;
};

}  // namespace kelda
