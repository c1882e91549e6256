#pragma once

#include <gio/gio.h>

#include "utility/glib/GlibHandles.hpp"

namespace kelda {

/// A context to launch a program in on the host's display, which tells the program where to show
/// itself and starts the display's sign of its coming (a busy cursor, an activation token); a plain
/// one without a display.
GObjectPointer<GAppLaunchContext> displayLaunchContext();

}  // namespace kelda
