#pragma once

#include <gio/gio.h>

#include <string>

namespace kelda {

/// Opens `url` with the desktop's default application for its scheme, handing it over as one
/// argument and never through a shell, launched in `context`, which tells the application where to
/// show itself (the display's; see displayLaunchContext). When no application takes it, or the one
/// that does fails, one line on the host's diagnostics says so and nothing else happens.
void openLink(const std::string& url, GAppLaunchContext* context);

}  // namespace kelda
