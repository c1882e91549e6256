#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/ChildProcess.hpp"

namespace kelda::testing {

/// The accessibility bus of a test's desktop: at-spi2-core's bus launcher, which owns org.a11y.Bus
/// on the session bus and starts the accessibility bus itself; that bus starts the registry of
/// applications and event listeners when first asked. GTK programs started afterwards with the
/// same environment (and without NO_AT_BRIDGE) offer their accessible objects on it.
class AccessibilityBus {
public:
    /// Starts the launcher with `environment` and waits until it answers on the session bus.
    explicit AccessibilityBus(const std::map<std::string, std::string>& environment);

private:
    ChildProcess launcher_;
};

/// The names of the applications the registry lists on the desktop of the accessibility bus of the
/// session with `environment`, as a screen reader finds them; none while there is no such bus.
std::vector<std::string> accessibleApplications(const std::map<std::string, std::string>& environment);

}  // namespace kelda::testing
