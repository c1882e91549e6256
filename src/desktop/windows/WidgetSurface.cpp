#include "desktop/windows/WidgetSurface.hpp"

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "desktop/windows/DisplayBackend.hpp"
#include "desktop/windows/LayerSurface.hpp"
#include "desktop/windows/PlainSurface.hpp"
#include "desktop/windows/X11Surface.hpp"

namespace kelda {

namespace {

bool onWayland(GdkDisplay* display) {
#ifdef GDK_WINDOWING_WAYLAND
    return GDK_IS_WAYLAND_DISPLAY(display);
#else
    (void)display;
    return false;
#endif
}

}  // namespace

Point WidgetSurface::origin(GtkWindow* window, const Placement&) const {
    // Where the window really stands, should a window manager have kept it from where it was put.
    int x = 0;
    int y = 0;
    gtk_window_get_position(window, &x, &y);
    return Point{static_cast<double>(x), static_cast<double>(y)};
}

Point WidgetSurface::pointerOnDesktop(GtkWindow*, const Placement&, Point, Point onScreen, std::uint32_t,
                                     PointerMoment) const {
    return onScreen;
}

GdkMonitor* WidgetSurface::monitorForDrag(GtkWindow* window, const Placement&, Rect frame) const {
    // A window goes to the monitor under its middle.
    return gdk_display_get_monitor_at_point(gtk_widget_get_display(GTK_WIDGET(window)),
                                            static_cast<int>(frame.x + frame.width / 2),
                                            static_cast<int>(frame.y + frame.height / 2));
}

void WidgetSurface::shape(GtkWidget* window, cairo_region_t* outline) const {
    gtk_widget_input_shape_combine_region(window, outline);
}

void WidgetSurface::takeKeyboard(GtkWindow* window) const { gtk_window_present(window); }

void WidgetSurface::releaseKeyboard(GtkWindow*, bool) const {}

std::unique_ptr<const WidgetSurface> widgetSurfaceFor(GdkDisplay* display) {
    if (!onWayland(display)) return std::make_unique<X11Surface>(display);
#ifdef GDK_WINDOWING_WAYLAND
    if (offersLayerShell(gdk_wayland_display_get_wl_display(display)).value_or(false)) {
        return std::make_unique<LayerSurface>(display);
    }
#endif
    return std::make_unique<PlainSurface>();
}

}  // namespace kelda
