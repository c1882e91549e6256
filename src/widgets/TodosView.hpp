#pragma once

#include "platform/Environment.hpp"
#include "platform/View.hpp"
#include "timeline/GlanceEntry.hpp"

namespace kelda {

/// What is due today as linked rows, or a nothing-due message with the overdue count.
struct TodosView {
    /// The entry drawn; it outlives the view, which is built and used at once.
    const GlanceEntry& entry;

    View body(const Environment& environment) const;
};

}  // namespace kelda
