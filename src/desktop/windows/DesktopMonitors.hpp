#pragma once

#include <gdk/gdk.h>

#include <optional>

#include "desktop/placement/Placement.hpp"
#include "render/Geometry.hpp"

namespace kelda {

/// The monitor `placement` names, else the primary one, else the first; null without any.
GdkMonitor* placementMonitor(GdkDisplay* display, const Placement& placement);

/// The monitor's area on the desktop, in points.
Rect monitorArea(GdkMonitor* monitor);

/// How a placement names `monitor`: its index, or nothing for the primary monitor, which a
/// placement that leaves the monitor out stands on.
std::optional<int> placementMonitorIndex(GdkDisplay* display, GdkMonitor* monitor);

}  // namespace kelda
