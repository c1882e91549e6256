#pragma once

#include <ostream>

#include "host/Clock.hpp"

namespace kelda {

/// Which of the provider's three requests the host stand-in makes.
enum class TimelineRequest { timeline, preview, placeholder };

/// Asks the provider as the host would and prints what it delivers as JSON.
int timelineCommand(TimelineRequest request, const Clock& clock, std::ostream& out);

}  // namespace kelda
