#pragma once

#include <gdk/gdk.h>

#include <vector>

#include "desktop/placement/Placement.hpp"
#include "render/Geometry.hpp"

namespace kelda {

/// The monitor `placement` stands on: the first of those it names that is present, else the
/// primary one, else the first; null without any.
GdkMonitor* placementMonitor(GdkDisplay* display, const Placement& placement);

/// The monitor's area on the desktop, in points.
Rect monitorArea(GdkMonitor* monitor);

/// How a placement names `monitor`: by its connector where the display says it, else by its
/// index; by nothing for the primary monitor, which a placement naming none stands on.
std::vector<MonitorName> placementMonitorNames(GdkDisplay* display, GdkMonitor* monitor);

}  // namespace kelda
