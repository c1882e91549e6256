#include "desktop/windows/WidgetWindow.hpp"

#include <gtk-layer-shell.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "desktop/placement/Arrangement.hpp"
#include "desktop/windows/DesktopMonitors.hpp"
#include "desktop/windows/LinkOpener.hpp"
#include "host/Localization.hpp"
#include "render/HitTest.hpp"
#include "render/ShapePath.hpp"
#include "render/WidgetTile.hpp"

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

/// The window's outline on the desktop: the tile's rounded shape, at whole points.
cairo_region_t* tileRegion(const WidgetTile& tile) {
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(tile.size.width),
                                                       static_cast<int>(tile.size.height));
    cairo_t* context = cairo_create(mask);
    appendContinuousRoundedRect(context, Rect{0, 0, tile.size.width, tile.size.height}, tile.cornerRadius);
    cairo_fill(context);
    cairo_destroy(context);
    cairo_region_t* region = gdk_cairo_region_create_from_surface(mask);
    cairo_surface_destroy(mask);
    return region;
}

}  // namespace

WidgetWindow::WidgetWindow(GtkApplication* application, const Placement& placement, const TileRenderer& renderer,
                           const Diagnostics& log, WidgetRequests requests)
    : placement_(placement),
      renderer_(&renderer),
      log_(&log),
      role_(kindSuffix(placement.widget->kind) + "-" + std::string(familyName(placement.family))),
      window_(accessibleWidgetWindowNew(application)),
      access_(window_),
      requests_(std::move(requests)),
      menu_(window_, placement_, requests_) {
    GtkWindow* window = GTK_WINDOW(window_);
    const WidgetTile tile = widgetTile(placement_.family);
    gtk_window_set_title(window, localizedString(placement_.widget->displayName).c_str());
    gtk_window_set_role(window, role_.c_str());
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_default_size(window, static_cast<int>(tile.size.width), static_cast<int>(tile.size.height));
    gtk_widget_set_size_request(window_, static_cast<int>(tile.size.width), static_cast<int>(tile.size.height));
    gtk_widget_set_app_paintable(window_, TRUE);
    // Transparent corners need a visual with alpha, which only a compositor blends.
    GdkScreen* screen = gtk_widget_get_screen(window_);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen); visual && gdk_screen_is_composited(screen)) {
        gtk_widget_set_visual(window_, visual);
    }
    placeOnDesktop();
    shapeToTile();

    gtk_widget_add_events(window_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(window_, "draw", G_CALLBACK(&WidgetWindow::draw), this);
    g_signal_connect(window_, "button-press-event", G_CALLBACK(&WidgetWindow::pressed), this);
    g_signal_connect(window_, "button-release-event", G_CALLBACK(&WidgetWindow::released), this);
    g_signal_connect(window_, "motion-notify-event", G_CALLBACK(&WidgetWindow::moved), this);
    g_signal_connect(window_, "popup-menu", G_CALLBACK(&WidgetWindow::menuKey), this);
    gtk_widget_add_events(window_, GDK_KEY_PRESS_MASK | GDK_FOCUS_CHANGE_MASK);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(&WidgetWindow::keyPressed), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(&WidgetWindow::focusLeft), this);
    g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(&WidgetWindow::scaleChanged), this);
    g_signal_connect(screen, "composited-changed", G_CALLBACK(&WidgetWindow::compositingChanged), this);
    g_signal_connect(screen, "monitors-changed", G_CALLBACK(&WidgetWindow::monitorsChanged), this);
}

WidgetWindow::~WidgetWindow() {
    g_signal_handlers_disconnect_by_data(gtk_widget_get_screen(window_), this);
    gtk_widget_destroy(window_);
}

void WidgetWindow::placeOnDesktop() {
    GtkWindow* window = GTK_WINDOW(window_);
    if (onWayland(gtk_widget_get_display(window_)) && gtk_layer_is_supported()) {
        gtk_layer_init_for_window(window);
        gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_BOTTOM);
        gtk_layer_set_namespace(window, "kelda-widgets");
        // Without it a layer surface never gets the keyboard; on demand it does once clicked.
        gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_ON_DEMAND);
    } else {
        // Elsewhere an ordinary window, kept out of the way as a desktop widget is.
        gtk_window_set_keep_below(window, TRUE);
        gtk_window_stick(window);
        gtk_window_set_skip_taskbar_hint(window, TRUE);
        gtk_window_set_skip_pager_hint(window, TRUE);
    }
    moveToPlacement();
}

void WidgetWindow::moveToPlacement() {
    GtkWindow* window = GTK_WINDOW(window_);
    GdkMonitor* monitor = placementMonitor(gtk_widget_get_display(window_), placement_);
    if (gtk_layer_is_layer_window(window)) {
        // A layer surface is placed by its anchors and margins alone; it moves when they change.
        gtk_layer_set_monitor(window, placement_.monitor ? monitor : nullptr);
        const bool top = placement_.anchor == Anchor::topLeft || placement_.anchor == Anchor::topRight;
        const bool left = placement_.anchor == Anchor::topLeft || placement_.anchor == Anchor::bottomLeft;
        gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_TOP, top);
        gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_BOTTOM, !top);
        gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_LEFT, left);
        gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_RIGHT, !left);
        gtk_layer_set_margin(window, top ? GTK_LAYER_SHELL_EDGE_TOP : GTK_LAYER_SHELL_EDGE_BOTTOM,
                             static_cast<int>(placement_.y));
        gtk_layer_set_margin(window, left ? GTK_LAYER_SHELL_EDGE_LEFT : GTK_LAYER_SHELL_EDGE_RIGHT,
                             static_cast<int>(placement_.x));
        return;
    }
    if (!monitor) return;
    const Point origin = windowOrigin(placement_, widgetTile(placement_.family).size, monitorArea(monitor));
    gtk_window_move(window, static_cast<int>(origin.x), static_cast<int>(origin.y));
}

void WidgetWindow::setPlacement(const Placement& placement) {
    placement_ = placement;
    moveToPlacement();
}

void WidgetWindow::setArranging(bool arranging) {
    arranging_ = arranging;
    if (arranging_ && pointingAtLink_) {
        pointingAtLink_ = false;
        setCursor(nullptr);
    }
}

Point WidgetWindow::origin() const {
    GtkWindow* window = GTK_WINDOW(window_);
    if (gtk_layer_is_layer_window(window)) {
        return windowOrigin(placement_, widgetTile(placement_.family).size,
                            monitorArea(placementMonitor(gtk_widget_get_display(window_), placement_)));
    }
    // Where the window really stands, should a window manager have kept it from where it was put.
    int x = 0;
    int y = 0;
    gtk_window_get_position(window, &x, &y);
    return Point{static_cast<double>(x), static_cast<double>(y)};
}

Point WidgetWindow::pointerOnDesktop(double x, double y, double rootX, double rootY) const {
    // A layer surface is told nothing of where it stands, but it stands where its margins put it.
    if (!gtk_layer_is_layer_window(GTK_WINDOW(window_))) return Point{rootX, rootY};
    const Point corner = origin();
    return Point{corner.x + x, corner.y + y};
}

void WidgetWindow::dragTo(Point pointer) {
    Press& press = *press_;
    if (!press.dragging) {
        if (!gtk_drag_check_threshold(window_, static_cast<int>(press.pointer.x), static_cast<int>(press.pointer.y),
                                      static_cast<int>(pointer.x), static_cast<int>(pointer.y))) {
            return;
        }
        press.dragging = true;
        pointingAtLink_ = false;
        setCursor("grabbing");
    }
    const Point corner{press.origin.x + pointer.x - press.pointer.x, press.origin.y + pointer.y - press.pointer.y};
    GdkDisplay* display = gtk_widget_get_display(window_);
    GdkMonitor* current = placementMonitor(display, placement_);
    // A layer surface stays on its output; a window goes to the monitor under its middle.
    const Size tile = widgetTile(placement_.family).size;
    GdkMonitor* monitor = gtk_layer_is_layer_window(GTK_WINDOW(window_))
                              ? current
                              : gdk_display_get_monitor_at_point(display, static_cast<int>(corner.x + tile.width / 2),
                                                                 static_cast<int>(corner.y + tile.height / 2));
    if (!monitor) return;
    Placement dropped = draggedPlacement(placement_, corner, monitorArea(monitor));
    if (monitor != current) dropped.monitor = placementMonitorIndex(display, monitor);
    if (dropped == placement_) return;
    placement_ = dropped;
    moveToPlacement();
}

void WidgetWindow::setCursor(const char* name) {
    GdkCursor* cursor = name ? gdk_cursor_new_from_name(gtk_widget_get_display(window_), name) : nullptr;
    gdk_window_set_cursor(gtk_widget_get_window(window_), cursor);
    if (cursor) g_object_unref(cursor);
}

void WidgetWindow::shapeToTile() {
    // Clicks in the corners reach what lies below; without a compositor the corners are cut away.
    cairo_region_t* region = tileRegion(widgetTile(placement_.family));
    gtk_widget_input_shape_combine_region(window_, region);
    gtk_widget_shape_combine_region(window_, gdk_screen_is_composited(gtk_widget_get_screen(window_)) ? nullptr : region);
    cairo_region_destroy(region);
}

void WidgetWindow::show(std::shared_ptr<const GlanceEntry> entry, EntryRole role) {
    entry_ = std::move(entry);
    entryRole_ = role;
    update();
    gtk_widget_show(window_);
}

void WidgetWindow::setScheme(ColorScheme scheme) {
    if (scheme == scheme_) return;
    scheme_ = scheme;
    update();
}

void WidgetWindow::update() {
    if (!entry_) return;
    View face = placement_.widget->content(*entry_, Environment{placement_.family, scheme_});
    const TextStyle style = entryRole_ == EntryRole::placeholder ? TextStyle::redacted : TextStyle::shown;
    // A reload that changes nothing on the face costs no drawing.
    if (face_ == face && faceStyle_ == style) return;
    face_ = std::move(face);
    faceStyle_ = style;
    redraw();
}

void WidgetWindow::redraw() {
    tile_.reset();
    gtk_widget_queue_draw(window_);
}

const RenderedTile& WidgetWindow::tile() {
    const int scale = gtk_widget_get_scale_factor(window_);
    if (!tile_ || tileScale_ != scale) {
        tile_ = renderer_->render(*face_, placement_.family, scale, faceStyle_);
        cairo_surface_set_device_scale(tile_->surface.get(), scale, scale);
        tileScale_ = scale;
        access_.follow(tile_->content, faceStyle_);
    }
    return *tile_;
}

gboolean WidgetWindow::draw(GtkWidget*, cairo_t* context, gpointer data) {
    auto* self = static_cast<WidgetWindow*>(data);
    if (!self->face_) return TRUE;
    cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(context, self->tile().surface.get(), 0, 0);
    cairo_paint(context);
    // Over the tile, never in it: what the window shows stays what `render` draws.
    cairo_set_operator(context, CAIRO_OPERATOR_OVER);
    self->access_.drawFocus(context);
    self->log_->line("frame " + self->role_ + " " + std::string(schemeName(self->scheme_)) +
                     (self->faceStyle_ == TextStyle::redacted ? " placeholder" : ""));
    return TRUE;
}

std::optional<std::string> WidgetWindow::urlAt(double x, double y, bool linksOnly) {
    if (!face_) return std::nullopt;
    const LayoutBox& content = tile().content;
    return linksOnly ? linkUrlAt(content, Point{x, y}) : hitTest(content, Point{x, y});
}

gboolean WidgetWindow::pressed(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<WidgetWindow*>(data);
    if (event->type != GDK_BUTTON_PRESS) return TRUE;
    if (gdk_event_triggers_context_menu(reinterpret_cast<GdkEvent*>(event))) {
        self->press_.reset();
        self->menu_.popUp(reinterpret_cast<GdkEvent*>(event));
    } else if (event->button == GDK_BUTTON_PRIMARY) {
        self->press_ = Press{self->pointerOnDesktop(event->x, event->y, event->x_root, event->y_root), self->origin()};
    }
    return TRUE;
}

gboolean WidgetWindow::released(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<WidgetWindow*>(data);
    if (event->button != GDK_BUTTON_PRIMARY || !self->press_) return TRUE;
    const bool dragged = self->press_->dragging;
    self->press_.reset();
    if (dragged) {
        self->setCursor(nullptr);
        self->requests_.move(self->placement_);
        return TRUE;
    }
    if (self->arranging_) return TRUE;  // a click only picks the widget up
    const WidgetTile tile = widgetTile(self->placement_.family);
    if (event->x < 0 || event->y < 0 || event->x >= tile.size.width || event->y >= tile.size.height) return TRUE;
    if (const std::optional<std::string> url = self->urlAt(event->x, event->y, false)) openLink(*url);
    return TRUE;
}

gboolean WidgetWindow::moved(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto* self = static_cast<WidgetWindow*>(data);
    if (self->press_) {
        self->dragTo(self->pointerOnDesktop(event->x, event->y, event->x_root, event->y_root));
        if (self->press_->dragging) return TRUE;
    }
    const bool overLink = !self->arranging_ && self->urlAt(event->x, event->y, true).has_value();
    if (overLink == self->pointingAtLink_) return TRUE;
    self->pointingAtLink_ = overLink;
    self->setCursor(overLink ? "pointer" : nullptr);
    return TRUE;
}

gboolean WidgetWindow::menuKey(GtkWidget*, gpointer data) {
    static_cast<WidgetWindow*>(data)->menu_.popUp(nullptr);
    return TRUE;
}

gboolean WidgetWindow::keyPressed(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* self = static_cast<WidgetWindow*>(data);
    if (!self->face_) return FALSE;
    self->tile();  // the links of the face on show, should the key come before its first frame
    return self->access_.keyPressed(*event);
}

gboolean WidgetWindow::focusLeft(GtkWidget*, GdkEventFocus*, gpointer data) {
    // The ring shows where the keyboard is; without the keyboard there is none.
    static_cast<WidgetWindow*>(data)->access_.dropFocus();
    return FALSE;
}

void WidgetWindow::scaleChanged(GObject*, GParamSpec*, gpointer data) { static_cast<WidgetWindow*>(data)->redraw(); }

void WidgetWindow::compositingChanged(GdkScreen*, gpointer data) { static_cast<WidgetWindow*>(data)->shapeToTile(); }

void WidgetWindow::monitorsChanged(GdkScreen*, gpointer data) {
    // A monitor plugged in, taken away or resized moves the corners the widgets keep to.
    auto* self = static_cast<WidgetWindow*>(data);
    if (!gtk_layer_is_layer_window(GTK_WINDOW(self->window_))) self->moveToPlacement();
}

}  // namespace kelda
