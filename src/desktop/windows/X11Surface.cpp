#include "desktop/windows/X11Surface.hpp"

#include "desktop/windows/DesktopMonitors.hpp"
#include "render/WidgetTile.hpp"

namespace kelda {

void X11Surface::prepare(GtkWindow* window) const {
    // An ordinary window, kept out of the way as a desktop widget is.
    gtk_window_set_keep_below(window, TRUE);
    gtk_window_stick(window);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    gtk_window_set_skip_pager_hint(window, TRUE);
}

void X11Surface::place(GtkWindow* window, const Placement& placement) const {
    GdkMonitor* monitor = placementMonitor(gtk_widget_get_display(GTK_WIDGET(window)), placement);
    if (!monitor) return;
    const Point origin = windowOrigin(placement, widgetTile(placement.family).size, monitorArea(monitor));
    gtk_window_move(window, static_cast<int>(origin.x), static_cast<int>(origin.y));
}

void X11Surface::shape(GtkWidget* window, cairo_region_t* outline) const {
    WidgetSurface::shape(window, outline);
    gtk_widget_shape_combine_region(window, gdk_screen_is_composited(gtk_widget_get_screen(window)) ? nullptr : outline);
}

}  // namespace kelda
