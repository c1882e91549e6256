#pragma once

#include "platform/Environment.hpp"
#include "platform/View.hpp"

namespace kelda {

/// The face a data widget shows when it has nothing to show: the seal, a request to sign in, and a
/// click anywhere opening the application.
View signedOut(ColorScheme scheme);

}  // namespace kelda
