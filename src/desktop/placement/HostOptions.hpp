#pragma once

#include <filesystem>
#include <optional>

#include "desktop/placement/Placement.hpp"

namespace kelda {

/// How the desktop host was asked to run: what the command line, which links no desktop, hands it.
struct HostOptions {
    /// host.ini; the user's own when absent.
    std::optional<std::filesystem::path> config;
    /// Overrides host.ini's scheme when given.
    std::optional<SchemeSetting> scheme;
    /// One line per load and per drawn frame on the diagnostics' stream.
    bool verbose = false;
};

}  // namespace kelda
