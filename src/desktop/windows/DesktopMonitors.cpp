#include "desktop/windows/DesktopMonitors.hpp"

namespace kelda {

GdkMonitor* placementMonitor(GdkDisplay* display, const Placement& placement) {
    GdkMonitor* monitor = placement.monitor ? gdk_display_get_monitor(display, *placement.monitor) : nullptr;
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    return monitor ? monitor : gdk_display_get_monitor(display, 0);
}

Rect monitorArea(GdkMonitor* monitor) {
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    return Rect{static_cast<double>(area.x), static_cast<double>(area.y), static_cast<double>(area.width),
                static_cast<double>(area.height)};
}

std::optional<int> placementMonitorIndex(GdkDisplay* display, GdkMonitor* monitor) {
    if (monitor == placementMonitor(display, Placement{})) return std::nullopt;
    for (int index = 0; index < gdk_display_get_n_monitors(display); ++index) {
        if (gdk_display_get_monitor(display, index) == monitor) return index;
    }
    return std::nullopt;
}

}  // namespace kelda
