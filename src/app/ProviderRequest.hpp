#pragma once

#include "timeline/GlanceProvider.hpp"

namespace kelda {

/// Which of the provider's three requests the host stand-in makes.
enum class TimelineRequest { timeline, preview, placeholder };

/// The entry the host would draw for `request`: the timeline's first entry, the gallery entry, or the placeholder.
GlanceEntry requestEntry(const GlanceProvider& provider, TimelineRequest request);

}  // namespace kelda
