#pragma once

#include "platform/Environment.hpp"
#include "platform/View.hpp"
#include "timeline/GlanceEntry.hpp"

namespace kelda {

/// The Ask launcher: the same face for every entry, opening a new chat in the application.
struct AskView {
    /// The entry drawn; it outlives the view, which is built and used at once.
    const GlanceEntry& entry;

    View body(const Environment& environment) const;
};

}  // namespace kelda
