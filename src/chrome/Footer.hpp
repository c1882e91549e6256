#pragma once

#include "platform/Environment.hpp"
#include "platform/View.hpp"
#include "timeline/GlanceEntry.hpp"

namespace kelda {

/// A notice asking the user to open the application when the entry's snapshot is more than two
/// hours older than the entry; otherwise nothing, taking no place.
View footer(const GlanceEntry& entry, ColorScheme scheme);

}  // namespace kelda
