/*
 * Resolves a placement's monitor names to a GDK monitor, and a monitor back to names. Both ways
 * use a list of present monitors built afresh on each call, in which an entry's position is GDK's
 * own index.
 */
#include "desktop/display/DesktopMonitors.hpp"

#include "utility/glib/GlibHandles.hpp"

namespace kelda {

namespace {

/// What the display's monitors are known by, in its order.
std::vector<MonitorIdentity> presentMonitors(GdkDisplay* display) {
    std::vector<MonitorIdentity> present;
    GdkScreen* screen = gdk_display_get_default_screen(display);
    for (int index = 0; index < gdk_display_get_n_monitors(display); ++index) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, index);
        // GDK 3 tells the connector (RandR's output, xdg-output's name) only through the screen.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        const GlibText connector(gdk_screen_get_monitor_plug_name(screen, index));
        G_GNUC_END_IGNORE_DEPRECATIONS
        const char* make = gdk_monitor_get_manufacturer(monitor);
        const char* model = gdk_monitor_get_model(monitor);
        // Null from GDK becomes empty text, and the entry is still added: skipping one would shift
        // the indices after it.
        present.push_back(MonitorIdentity{.connector = connector ? connector.get() : "",
                                          .make = make ? make : "",
                                          .model = model ? model : ""});
    }
    return present;
}

}  // namespace

GdkMonitor* placementMonitor(GdkDisplay* display, const Placement& placement) {
    if (!placement.monitors.empty()) {
        if (const auto named = namedMonitor(placement.monitors, presentMonitors(display))) {
            return gdk_display_get_monitor(display, static_cast<int>(*named));
        }
    }
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    // No monitor need be marked primary; index 0 then serves.
    return primary ? primary : gdk_display_get_monitor(display, 0);
}

Rect monitorArea(GdkMonitor* monitor) {
    // GDK leaves this unset for a null monitor, so `monitor` must not be null.
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    return Rect{static_cast<double>(area.x), static_cast<double>(area.y), static_cast<double>(area.width),
                static_cast<double>(area.height)};
}

std::vector<MonitorName> placementMonitorNames(GdkDisplay* display, GdkMonitor* monitor) {
    // Comparing with what an empty placement resolves to also covers the first monitor when none
    // is primary.
    if (monitor == placementMonitor(display, Placement{})) return {};
    for (int index = 0; index < gdk_display_get_n_monitors(display); ++index) {
        if (gdk_display_get_monitor(display, index) == monitor) {
            return {nameOfMonitor(presentMonitors(display), static_cast<std::size_t>(index))};
        }
    }
    // A monitor the display no longer lists gets no name, just like the default one.
    return {};
}

}  // namespace kelda
