#pragma once

#include <gdk/gdk.h>

#include <memory>
#include <optional>
#include <string>

#include "desktop/base/Diagnostics.hpp"
#include "desktop/display/WidgetSurface.hpp"

struct wl_display;

// The one place the display's backend is chosen: before the toolkit opens a display, which one it
// opens (chooseDisplayBackend), and once it is open, how the widget windows stand there
// (widgetSurfaceFor). Nothing else asks which backend serves the display.

namespace kelda {

/// Where the host shows its widgets, chosen before the toolkit opens a display.
enum class DisplayBackend {
    /// As the toolkit chooses, or as GDK_BACKEND says.
    toolkit,
    /// On X11 through Xwayland, since the Wayland compositor offers no layer-shell.
    xwayland,
    /// As plain Wayland windows: no layer-shell, and no X11 display to fall back to.
    unplaced,
};

/// Whether the compositor `display` is connected to offers layer-shell, asked without the
/// layer-shell library, which warns where there is none; empty when it does not answer.
std::optional<bool> offersLayerShell(wl_display* display);

/// Asks the Wayland compositor, when there is one and GDK_BACKEND is not set, whether it offers
/// layer-shell; where it does not, moves the host to X11 through Xwayland when $DISPLAY is set,
/// at the scale GNOME gives X11 windows there.
DisplayBackend chooseDisplayBackend();

/// Tells what `backend` means for the widgets: under `verbose` that they went to Xwayland, always
/// that they cannot be placed.
void reportDisplayBackend(DisplayBackend backend, bool verbose, const Diagnostics& diagnostics);

/// The line telling which display could not be opened, by the backend that failed.
std::string displayFailure();

/// The surface for widget windows on `display`, the opened one: a layer surface where the Wayland
/// compositor offers layer-shell, a plain window elsewhere on Wayland, an X11 window otherwise.
std::unique_ptr<const WidgetSurface> widgetSurfaceFor(GdkDisplay* display);

}  // namespace kelda
