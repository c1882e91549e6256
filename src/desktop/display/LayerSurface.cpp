#include "desktop/display/LayerSurface.hpp"

#include <gtk-layer-shell.h>

#include "desktop/display/DesktopMonitors.hpp"
#include "render/WidgetTile.hpp"

namespace kelda {

namespace {

GdkMonitor* monitorOf(GtkWindow* window, const Placement& placement) {
    return placementMonitor(gtk_widget_get_display(GTK_WIDGET(window)), placement);
}

}  // namespace

void LayerSurface::prepare(GtkWindow* window) const {
    gtk_layer_init_for_window(window);
    gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_BOTTOM);
    // The namespace tells KWin what kind of surface this is; any other than a desktop's or a dock's
    // it takes for an application window, which Plasma 6 hides, and stops drawing, while the
    // desktop is shown. Other compositors use it only in rules a person writes.
    gtk_layer_set_namespace(window, "desktop");
    // Without it a layer surface never gets the keyboard; on demand it does once clicked. Older
    // compositors know no such mode, and the surface does without the keyboard there.
    if (gtk_layer_get_protocol_version() >= 4) {
        gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_ON_DEMAND);
    }
}

void LayerSurface::place(GtkWindow* window, const Placement& placement) const {
    // A layer surface is placed by its anchors and margins alone; it moves when they change.
    // Always an output of its own choosing: left to the compositor, it would be the focused one.
    gtk_layer_set_monitor(window, monitorOf(window, placement));
    const bool top = placement.anchor == Anchor::topLeft || placement.anchor == Anchor::topRight;
    const bool left = placement.anchor == Anchor::topLeft || placement.anchor == Anchor::bottomLeft;
    gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_TOP, top);
    gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_BOTTOM, !top);
    gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_LEFT, left);
    gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_RIGHT, !left);
    gtk_layer_set_margin(window, top ? GTK_LAYER_SHELL_EDGE_TOP : GTK_LAYER_SHELL_EDGE_BOTTOM,
                         static_cast<int>(placement.y));
    gtk_layer_set_margin(window, left ? GTK_LAYER_SHELL_EDGE_LEFT : GTK_LAYER_SHELL_EDGE_RIGHT,
                         static_cast<int>(placement.x));
}

Point LayerSurface::origin(GtkWindow* window, const Placement& placement) const {
    return windowOrigin(placement, widgetTile(placement.family).size, monitorArea(monitorOf(window, placement)));
}

Point LayerSurface::pointerOnDesktop(GtkWindow* window, const Placement& placement, Point inWindow, Point,
                                     std::uint32_t time, PointerMoment moment) const {
    // A layer surface is told nothing of where it stands, but stands where its margins put it,
    // which is where the compositor had it until the surface moves.
    const Point corner = origin(window, placement);
    const Point placed{corner.x + inWindow.x, corner.y + inWindow.y};
    if (moment == PointerMoment::press) {
        pressed_ = placed;
        // As of the millisecond before: a motion of the press's own millisecond comes after it.
        travelAtPress_ = travel_.travelAt(time - 1);
        return placed;
    }
    // Once the surface moves, the compositor counts the pointer on it from where the surface stood
    // at the press (sway) or from where it has put it by then, a step or two behind (KWin): the
    // pointer's own relative motions go by neither. Pointers that move by absolute places, as
    // tablets do, bring none under KWin, and the surface's place is the best there is.
    const std::optional<Point> travel = travel_.travelAt(time);
    if (!travel || !travelAtPress_ || *travel == *travelAtPress_) return placed;
    return Point{pressed_.x + travel->x - travelAtPress_->x, pressed_.y + travel->y - travelAtPress_->y};
}

GdkMonitor* LayerSurface::monitorForDrag(GtkWindow* window, const Placement& placement, Rect) const {
    // A layer surface stays on its output.
    return monitorOf(window, placement);
}

void LayerSurface::takeKeyboard(GtkWindow* window) const {
    // A surface that takes the keyboard on demand gets it only from a click.
    if (gtk_layer_get_protocol_version() >= 4) {
        gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE);
    }
}

void LayerSurface::releaseKeyboard(GtkWindow* window, bool) const {
    if (gtk_layer_get_protocol_version() >= 4 &&
        gtk_layer_get_keyboard_mode(window) == GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE) {
        gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_ON_DEMAND);
    }
}

}  // namespace kelda
