#pragma once

#include <ostream>
#include <vector>

#include "desktop/placement/HostOptions.hpp"
#include "platform/Clock.hpp"
#include "widgets/KELDAWidgets.hpp"

namespace kelda {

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
