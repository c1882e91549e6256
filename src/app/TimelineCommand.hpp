#pragma once

#include <ostream>

#include "app/ProviderRequest.hpp"
#include "platform/Clock.hpp"

namespace kelda {

/// Asks the provider as the host would and prints what it delivers as JSON.
int timelineCommand(TimelineRequest request, const Clock& clock, std::ostream& out);

}  // namespace kelda
