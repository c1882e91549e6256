#include "desktop/display/WidgetSurface.hpp"

namespace kelda {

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

}  // namespace kelda
