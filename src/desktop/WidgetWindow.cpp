#include "desktop/WidgetWindow.hpp"

#include <gtk-layer-shell.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "desktop/LinkOpener.hpp"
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

/// The placement's monitor, else the primary one, else the first.
GdkMonitor* monitorOf(GdkDisplay* display, const Placement& placement) {
    GdkMonitor* monitor = placement.monitor ? gdk_display_get_monitor(display, *placement.monitor) : nullptr;
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    return monitor ? monitor : gdk_display_get_monitor(display, 0);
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
                           const VerboseLog& log)
    : placement_(placement),
      renderer_(&renderer),
      log_(&log),
      role_(kindSuffix(placement.widget->kind) + "-" + std::string(familyName(placement.family))),
      window_(gtk_application_window_new(application)) {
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
    GdkDisplay* display = gtk_widget_get_display(window_);
    GdkMonitor* monitor = monitorOf(display, placement_);
    if (onWayland(display) && gtk_layer_is_supported()) {
        gtk_layer_init_for_window(window);
        gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_BOTTOM);
        gtk_layer_set_namespace(window, "kelda-widgets");
        if (placement_.monitor && monitor) gtk_layer_set_monitor(window, monitor);
        const bool top = placement_.anchor == Anchor::topLeft || placement_.anchor == Anchor::topRight;
        const bool left = placement_.anchor == Anchor::topLeft || placement_.anchor == Anchor::bottomLeft;
        const GtkLayerShellEdge vertical = top ? GTK_LAYER_SHELL_EDGE_TOP : GTK_LAYER_SHELL_EDGE_BOTTOM;
        const GtkLayerShellEdge horizontal = left ? GTK_LAYER_SHELL_EDGE_LEFT : GTK_LAYER_SHELL_EDGE_RIGHT;
        gtk_layer_set_anchor(window, vertical, TRUE);
        gtk_layer_set_anchor(window, horizontal, TRUE);
        gtk_layer_set_margin(window, vertical, static_cast<int>(placement_.y));
        gtk_layer_set_margin(window, horizontal, static_cast<int>(placement_.x));
        return;
    }
    // Elsewhere an ordinary window, kept out of the way as a desktop widget is.
    gtk_window_set_keep_below(window, TRUE);
    gtk_window_stick(window);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    gtk_window_set_skip_pager_hint(window, TRUE);
    if (!monitor) return;
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    const Point origin = windowOrigin(placement_, widgetTile(placement_.family).size,
                                      Rect{static_cast<double>(area.x), static_cast<double>(area.y),
                                           static_cast<double>(area.width), static_cast<double>(area.height)});
    gtk_window_move(window, static_cast<int>(origin.x), static_cast<int>(origin.y));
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
    }
    return *tile_;
}

gboolean WidgetWindow::draw(GtkWidget*, cairo_t* context, gpointer data) {
    auto* self = static_cast<WidgetWindow*>(data);
    if (!self->face_) return TRUE;
    cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(context, self->tile().surface.get(), 0, 0);
    cairo_paint(context);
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
    if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) self->pressedInside_ = true;
    return TRUE;
}

gboolean WidgetWindow::released(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<WidgetWindow*>(data);
    if (event->button != GDK_BUTTON_PRIMARY || !self->pressedInside_) return TRUE;
    self->pressedInside_ = false;
    const WidgetTile tile = widgetTile(self->placement_.family);
    if (event->x < 0 || event->y < 0 || event->x >= tile.size.width || event->y >= tile.size.height) return TRUE;
    if (const std::optional<std::string> url = self->urlAt(event->x, event->y, false)) openLink(*url);
    return TRUE;
}

gboolean WidgetWindow::moved(GtkWidget* widget, GdkEventMotion* event, gpointer data) {
    auto* self = static_cast<WidgetWindow*>(data);
    const bool overLink = self->urlAt(event->x, event->y, true).has_value();
    if (overLink == self->pointingAtLink_) return TRUE;
    self->pointingAtLink_ = overLink;
    GdkCursor* hand = overLink ? gdk_cursor_new_from_name(gtk_widget_get_display(widget), "pointer") : nullptr;
    gdk_window_set_cursor(gtk_widget_get_window(widget), hand);
    if (hand) g_object_unref(hand);
    return TRUE;
}

void WidgetWindow::scaleChanged(GObject*, GParamSpec*, gpointer data) { static_cast<WidgetWindow*>(data)->redraw(); }

void WidgetWindow::compositingChanged(GdkScreen*, gpointer data) { static_cast<WidgetWindow*>(data)->shapeToTile(); }

void WidgetWindow::monitorsChanged(GdkScreen*, gpointer data) {
    // A monitor plugged in, taken away or resized moves the corners the widgets keep to.
    auto* self = static_cast<WidgetWindow*>(data);
    if (!gtk_layer_is_layer_window(GTK_WINDOW(self->window_))) self->placeOnDesktop();
}

}  // namespace kelda
