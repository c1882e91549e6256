#include "desktop/display/X11Surface.hpp"

#include <gdk/gdkx.h>

#include "desktop/display/DesktopMonitors.hpp"
#include "render/WidgetTile.hpp"

namespace kelda {

void X11Surface::prepare(GtkWindow* window) const {
    // Of the desktop's own kind: every window manager keeps such a window where it asks to stand,
    // beneath every application window even once clicked, on every workspace, out of the taskbar
    // and the window switcher, and shown while the desktop is. Being a property of the window, the
    // kind outlives the window manager, so one that replaces it finds the widgets as they were.
    // The states say the same to a window manager that honours them but not the kind.
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DESKTOP);
    gtk_window_set_keep_below(window, TRUE);
    gtk_window_stick(window);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    gtk_window_set_skip_pager_hint(window, TRUE);
    // A widget coming up, at the start or on a reload, leaves the keyboard where it is.
    gtk_window_set_focus_on_map(window, FALSE);
    // The window only copies a finished tile, held by the X server, and at most strokes a focus
    // ring over it: drawn straight into the window, a frame costs one copy within the server
    // rather than a buffer made, filled, copied and freed for every window showing the tile.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_widget_set_double_buffered(GTK_WIDGET(window), FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

void X11Surface::place(GtkWindow* window, const Placement& placement) const {
    GdkMonitor* monitor = placementMonitor(gtk_widget_get_display(GTK_WIDGET(window)), placement);
    if (!monitor) return;
    const Point origin = windowOrigin(placement, widgetTile(placement.family).size, monitorArea(monitor));
    gtk_window_move(window, static_cast<int>(origin.x), static_cast<int>(origin.y));
}

void X11Surface::shape(GtkWidget* window, cairo_region_t* outline) const {
    WidgetSurface::shape(window, outline);
    // Cut whether or not a compositor runs: without one nothing blends the corners, and a compositor
    // may paint a desktop-kind window opaque whatever its visual, as KWin's does. One that blends
    // still smooths the rounded edge inside the outline.
    gtk_widget_shape_combine_region(window, outline);
}

void X11Surface::takeKeyboard(GtkWindow* window) const {
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    if (!surface) return;
    GdkDisplay* display = gdk_window_get_display(surface);
    // From a widget to the next, the keyboard still came from where it was before the first.
    const std::optional<X11WindowId> active = activeX11Window(display);
    const bool fromWidget = active && gdk_x11_window_lookup_for_display(display, *active) != nullptr;
    if (!fromWidget) keyboardCameFrom_ = active;
    activateX11Window(surface, gdk_x11_window_get_xid(surface));
}

void X11Surface::releaseKeyboard(GtkWindow* window, bool giveBack) const {
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    if (!giveBack || !keyboardCameFrom_ || !surface) return;
    activateX11Window(surface, *keyboardCameFrom_);
    keyboardCameFrom_.reset();
}

}  // namespace kelda
