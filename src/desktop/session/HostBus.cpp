#include "desktop/session/HostBus.hpp"

#include <algorithm>

#include "kelda/BuildSettings.hpp"

namespace kelda {

std::string hostApplicationId() { return std::string(hostBundleIdentifier) + ".Widgets"; }

std::string hostObjectPath() {
    std::string path = "/" + hostApplicationId();
    std::replace(path.begin(), path.end(), '.', '/');
    std::replace(path.begin(), path.end(), '-', '_');
    return path;
}

}  // namespace kelda
