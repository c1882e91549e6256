#pragma once

#include <string>

namespace kelda {

/// The running host's name on the session bus: `<hostBundleIdentifier>.Widgets`. Its D-Bus
/// interface has the same name and offers `ReloadAllTimelines()`, `ReloadTimelines(s kind)` and
/// `ShowGallery()`.
std::string hostApplicationId();

/// The object the host's interface lives on, as GApplication names it: "/app/kelda/desktop/Widgets".
std::string hostObjectPath();

}  // namespace kelda
