#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

#include "desktop/placement/Placement.hpp"
#include "platform/Clock.hpp"
#include "widgets/KELDAWidgets.hpp"

namespace kelda {

/// How the desktop host was asked to run.
struct HostOptions {
    /// host.ini; the user's own when absent.
    std::optional<std::filesystem::path> config;
    /// Overrides host.ini's scheme when given.
    std::optional<SchemeSetting> scheme;
    /// One line per load and per drawn frame on the diagnostics' stream.
    bool verbose = false;
};

/// Puts the placed widgets on the desktop and keeps them current until SIGINT or SIGTERM: each on
/// its timeline, reloaded when the snapshot changes, on request over D-Bus or on SIGHUP (which
/// reads host.ini again too), in the desktop's colour scheme. Widgets are added from the gallery and
/// moved, resized and removed on the desktop, each change saved to host.ini at once; host.ini
/// changed by hand is followed. A second host hands over to the running one. Returns the exit
/// status: 0 when ended or handed over, 1 without a display or once the session bus or the display
/// is lost, 2 for a faulty host.ini at the start. Everything told, faults and `--verbose` lines
/// alike, goes to `err`.
int runDesktopHost(const std::vector<GlanceConfiguration>& widgets, const HostOptions& options,
                   const Clock& providerClock, std::ostream& err);

}  // namespace kelda
