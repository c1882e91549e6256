#include "desktop/windows/WidgetWindow.hpp"

#include <map>
#include <memory>

#include "desktop/display/DesktopMonitors.hpp"
#include "desktop/display/LaunchContext.hpp"
#include "desktop/placement/Arrangement.hpp"
#include "desktop/session/LinkOpener.hpp"
#include "desktop/windows/WidgetWindowType.hpp"
#include "platform/Localization.hpp"
#include "render/HitTest.hpp"
#include "render/ShapePath.hpp"
#include "render/WidgetTile.hpp"

namespace kelda {

namespace {

/// Owns a Cairo region.
using RegionHandle = std::unique_ptr<cairo_region_t, decltype(&cairo_region_destroy)>;

/// The window's outline on the desktop: the tile's rounded shape, at whole points.
RegionHandle tileRegion(const WidgetTile& tile) {
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(tile.size.width),
                                                       static_cast<int>(tile.size.height));
    cairo_t* context = cairo_create(mask);
    appendContinuousRoundedRect(context, Rect{0, 0, tile.size.width, tile.size.height}, tile.cornerRadius);
    cairo_fill(context);
    cairo_destroy(context);
    RegionHandle region(gdk_cairo_region_create_from_surface(mask), &cairo_region_destroy);
    cairo_surface_destroy(mask);
    return region;
}

/// The outline of every window of `family`, traced once: fifty windows would trace it fifty times.
cairo_region_t* familyRegion(WidgetFamily family) {
    static std::map<WidgetFamily, RegionHandle> regions;
    auto found = regions.find(family);
    if (found == regions.end()) found = regions.emplace(family, tileRegion(widgetTile(family))).first;
    return found->second.get();
}

/// Marks `pixels` as drawn at `scale` pixels per point, so that the window shows them at the
/// tile's size in points.
SurfaceHandle atDeviceScale(SurfaceHandle pixels, int scale) {
    cairo_surface_set_device_scale(pixels.get(), scale, scale);
    return pixels;
}

}  // namespace

WidgetWindow::WidgetWindow(GtkApplication* application, const WidgetSurface& surface, const Placement& placement,
                           SharedTiles& tiles, const Diagnostics& log, WidgetRequests requests)
    : surface_(&surface),
      placement_(placement),
      tiles_(&tiles),
      log_(&log),
      role_(kindSuffix(placement.widget->kind) + "-" + std::string(familyName(placement.family))),
      window_(widgetWindowNew(application)),
      access_(window_),
      focus_(window_, access_),
      requests_(std::move(requests)),
      menu_(window_, placement_, requests_) {
    GtkWindow* window = GTK_WINDOW(window_);
    const WidgetTile tile = widgetTile(placement_.family);
    gtk_window_set_title(window, localizedString(placement_.widget->displayName).c_str());
    gtk_window_set_role(window, role_.c_str());
    gtk_window_set_decorated(window, FALSE);
    const int width = static_cast<int>(tile.size.width);
    const int height = static_cast<int>(tile.size.height);
    // Held to the tile's size by its geometry rather than by being made not resizable, for which GTK
    // guesses a default size from the monitor's work area, read from the display server four times
    // over as each window comes up.
    GdkGeometry tileSize{.min_width = width, .min_height = height, .max_width = width, .max_height = height};
    gtk_window_set_geometry_hints(window, nullptr, &tileSize,
                                  static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    gtk_window_set_default_size(window, width, height);
    gtk_widget_set_size_request(window_, width, height);
    gtk_widget_set_app_paintable(window_, TRUE);
    // Transparent corners need a visual with alpha, which only a compositor blends.
    GdkScreen* screen = gtk_widget_get_screen(window_);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen); visual && gdk_screen_is_composited(screen)) {
        gtk_widget_set_visual(window_, visual);
    }
    surface_->prepare(window);
    moveToPlacement();
    shapeToTile();

    gtk_widget_add_events(window_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    gtk_widget_add_events(window_, GDK_KEY_PRESS_MASK | GDK_FOCUS_CHANGE_MASK);
    connections_.push_back(connectMethod<&WidgetWindow::draw>(window_, "draw", this));
    connections_.push_back(connectMethod<&WidgetWindow::pressed>(window_, "button-press-event", this));
    connections_.push_back(connectMethod<&WidgetWindow::released>(window_, "button-release-event", this));
    connections_.push_back(connectMethod<&WidgetWindow::moved>(window_, "motion-notify-event", this));
    connections_.push_back(connectMethod<&WidgetWindow::menuKey>(window_, "popup-menu", this));
    connections_.push_back(connectMethod<&WidgetWindow::keyPressed>(window_, "key-press-event", this));
    connections_.push_back(connectMethod<&WidgetWindow::focusArrived>(window_, "focus-in-event", this));
    connections_.push_back(connectMethod<&WidgetWindow::focusLeft>(window_, "focus-out-event", this));
    connections_.push_back(connectMethod<&WidgetWindow::closeAsked>(window_, "delete-event", this));
    connections_.push_back(connectMethod<&WidgetWindow::scaleChanged>(window_, "notify::scale-factor", this));
    connections_.push_back(connectMethod<&WidgetWindow::monitorsChanged>(screen, "monitors-changed", this));
}

WidgetWindow::~WidgetWindow() { gtk_widget_destroy(window_); }

void WidgetWindow::moveToPlacement() { surface_->place(GTK_WINDOW(window_), placement_); }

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

void WidgetWindow::takeKeyboard() {
    if (hasKeyboard()) {
        focus_.focusFirst();
        return;
    }
    keyboardAsked_ = true;
    surface_->takeKeyboard(GTK_WINDOW(window_));
}

void WidgetWindow::releaseKeyboard() { surface_->releaseKeyboard(GTK_WINDOW(window_), false); }

bool WidgetWindow::hasKeyboard() const { return gtk_window_is_active(GTK_WINDOW(window_)); }

Rect WidgetWindow::frameOnDesktop() const {
    const Point corner = origin();
    const Size size = widgetTile(placement_.family).size;
    return Rect{corner.x, corner.y, size.width, size.height};
}

Point WidgetWindow::origin() const { return surface_->origin(GTK_WINDOW(window_), placement_); }

Point WidgetWindow::pointerOnDesktop(double x, double y, double rootX, double rootY, std::uint32_t time,
                                     PointerMoment moment) const {
    return surface_->pointerOnDesktop(GTK_WINDOW(window_), placement_, Point{x, y}, Point{rootX, rootY}, time, moment);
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
    // Where the compositor puts the window as it likes, no position could be shown, nor kept.
    if (surface_->placedByCompositor()) return;
    const Point corner{press.origin.x + pointer.x - press.pointer.x, press.origin.y + pointer.y - press.pointer.y};
    GdkDisplay* display = gtk_widget_get_display(window_);
    const Size tile = widgetTile(placement_.family).size;
    GdkMonitor* monitor =
        surface_->monitorForDrag(GTK_WINDOW(window_), placement_, Rect{corner.x, corner.y, tile.width, tile.height});
    if (!monitor) return;
    Placement dropped = draggedPlacement(placement_, corner, monitorArea(monitor));
    if (monitor != placementMonitor(display, placement_)) dropped.monitors = placementMonitorNames(display, monitor);
    if (dropped == placement_) return;
    placement_ = dropped;
    moveToPlacement();
}

void WidgetWindow::setCursor(const char* name) {
    const GObjectPointer<GdkCursor> cursor(name ? gdk_cursor_new_from_name(gtk_widget_get_display(window_), name)
                                                : nullptr);
    gdk_window_set_cursor(gtk_widget_get_window(window_), cursor.get());
}

void WidgetWindow::shapeToTile() {
    // Clicks in the corners reach what lies below.
    surface_->shape(window_, familyRegion(placement_.family));
}

void WidgetWindow::show(std::shared_ptr<const GlanceEntry> entry, EntryRole role) {
    entry_ = std::move(entry);
    entryRole_ = role;
    update();
    gtk_widget_show(window_);
}

void WidgetWindow::showAgain() {
    // GTK still takes a window another client unmapped for shown; GDK takes it for iconified.
    GdkWindow* shown = gtk_widget_get_window(window_);
    if (entry_ && shown &&
        (!gdk_window_is_visible(shown) || (gdk_window_get_state(shown) & GDK_WINDOW_STATE_ICONIFIED))) {
        gdk_window_show_unraised(shown);
        moveToPlacement();
    }
}

void WidgetWindow::setScheme(ColorScheme scheme) {
    if (scheme == scheme_) return;
    scheme_ = scheme;
    update();
}

void WidgetWindow::update() {
    if (!entry_) return;
    std::shared_ptr<const LaidOutFace> face =
        tiles_->face(*placement_.widget, entry_, Environment{placement_.family, scheme_});
    const TextStyle style = entryRole_ == EntryRole::placeholder ? TextStyle::redacted : TextStyle::shown;
    // A reload that changes nothing on the face costs no drawing.
    if (face_ && (face_ == face || *face_->face == *face->face) && faceStyle_ == style) return;
    face_ = std::move(face);
    faceStyle_ = style;
    tellAssistiveTechnology();
    redraw();
}

void WidgetWindow::tellAssistiveTechnology() {
    AccessibleContent content = accessibleContent(face_->content);
    // A placeholder's texts are drawn redacted, and say nothing.
    if (faceStyle_ == TextStyle::redacted) content.elements.clear();
    focus_.follow(std::move(content));
}

void WidgetWindow::redraw() {
    painted_.reset();
    gtk_widget_queue_draw(window_);
}

SurfaceHandle WidgetWindow::paint(int scale) const {
    return tiles_->paint(face_, placement_.family, scale, faceStyle_, gtk_widget_get_window(window_));
}

cairo_surface_t* WidgetWindow::paintedTile() {
    const int scale = gtk_widget_get_scale_factor(window_);
    if (!painted_ || paintedScale_ != scale) {
        painted_ = atDeviceScale(paint(scale), scale);
        paintedScale_ = scale;
    }
    return painted_.get();
}

gboolean WidgetWindow::draw(cairo_t* context) {
    if (!face_) return TRUE;
    cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(context, paintedTile(), 0, 0);
    cairo_paint(context);
    // Over the tile, never in it: what the window shows stays what `render` draws.
    cairo_set_operator(context, CAIRO_OPERATOR_OVER);
    focus_.drawRing(context);
    log_->line("frame " + role_ + " " + std::string(schemeName(scheme_)) +
               (faceStyle_ == TextStyle::redacted ? " placeholder" : ""));
    return TRUE;
}

std::optional<std::string> WidgetWindow::urlAt(double x, double y, bool linksOnly) const {
    if (!face_) return std::nullopt;
    return linksOnly ? linkUrlAt(face_->content, Point{x, y}) : hitTest(face_->content, Point{x, y});
}

gboolean WidgetWindow::pressed(GdkEventButton* event) {
    if (event->type != GDK_BUTTON_PRESS) return TRUE;
    // A click gives the keyboard as it always did: no focus on the first link.
    keyboardAsked_ = false;
    if (gdk_event_triggers_context_menu(reinterpret_cast<GdkEvent*>(event))) {
        press_.reset();
        menu_.popUp(reinterpret_cast<GdkEvent*>(event));
    } else if (event->button == GDK_BUTTON_PRIMARY) {
        press_ = Press{pointerOnDesktop(event->x, event->y, event->x_root, event->y_root, event->time,
                                        PointerMoment::press),
                       origin()};
    }
    return TRUE;
}

gboolean WidgetWindow::released(GdkEventButton* event) {
    if (event->button != GDK_BUTTON_PRIMARY || !press_) return TRUE;
    const bool dragged = press_->dragging;
    press_.reset();
    if (dragged) {
        setCursor(nullptr);
        if (!surface_->placedByCompositor()) requests_.move(placement_);
        return TRUE;
    }
    if (arranging_) return TRUE;  // a click only picks the widget up
    const WidgetTile tile = widgetTile(placement_.family);
    if (event->x < 0 || event->y < 0 || event->x >= tile.size.width || event->y >= tile.size.height) return TRUE;
    if (const std::optional<std::string> url = urlAt(event->x, event->y, false)) {
        openLink(*url, displayLaunchContext().get());
    }
    return TRUE;
}

gboolean WidgetWindow::moved(GdkEventMotion* event) {
    if (press_) {
        dragTo(pointerOnDesktop(event->x, event->y, event->x_root, event->y_root, event->time, PointerMoment::motion));
        if (press_->dragging) return TRUE;
    }
    const bool overLink = !arranging_ && urlAt(event->x, event->y, true).has_value();
    if (overLink == pointingAtLink_) return TRUE;
    pointingAtLink_ = overLink;
    setCursor(overLink ? "pointer" : nullptr);
    return TRUE;
}

gboolean WidgetWindow::menuKey() {
    menu_.popUp(nullptr);
    return TRUE;
}

gboolean WidgetWindow::keyPressed(GdkEventKey* event) {
    if (!face_) return FALSE;
    // Combinations with other modifiers are the desktop's shortcuts.
    if (event->state & (GDK_MOD1_MASK | GDK_SUPER_MASK)) return FALSE;
    const bool shift = event->state & GDK_SHIFT_MASK;
    const bool control = event->state & GDK_CONTROL_MASK;
    const bool tab =
        event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_KP_Tab || event->keyval == GDK_KEY_ISO_Left_Tab;
    // F6 and Ctrl+Tab move between the parts of a window as Tab moves within one: here, between widgets.
    if ((event->keyval == GDK_KEY_F6 && !control) || (tab && control)) {
        const bool backward = shift || event->keyval == GDK_KEY_ISO_Left_Tab;
        requests_.passKeyboard(backward ? FocusDirection::backward : FocusDirection::forward);
        return TRUE;
    }
    if (event->keyval == GDK_KEY_Escape && !control) {
        focus_.dropFocus();
        surface_->releaseKeyboard(GTK_WINDOW(window_), true);
        return TRUE;
    }
    return focus_.keyPressed(*event);
}

gboolean WidgetWindow::focusArrived(GdkEventFocus*) {
    // Assistive technology hears of the window's activation after this handler: a screen reader
    // told of the link first would take it for one of the window the keyboard left.
    if (keyboardAsked_) {
        keyboardAsked_ = false;
        focusFirstLater_.reset(g_idle_add(&WidgetWindow::focusFirstLink, this));
    }
    return FALSE;
}

gboolean WidgetWindow::focusFirstLink(gpointer self) {
    auto* window = static_cast<WidgetWindow*>(self);
    window->focusFirstLater_.ended();
    if (window->hasKeyboard()) window->focus_.focusFirst();
    return G_SOURCE_REMOVE;
}

gboolean WidgetWindow::focusLeft(GdkEventFocus*) {
    // The ring shows where the keyboard is; without the keyboard there is none.
    focusFirstLater_.reset();
    focus_.dropFocus();
    surface_->releaseKeyboard(GTK_WINDOW(window_), false);
    return FALSE;
}

gboolean WidgetWindow::closeAsked(GdkEvent*) {
    // The window manager's close, as Alt+F4, would leave host.ini listing a widget no longer shown:
    // a widget goes by its menu's "Remove widget" alone.
    return TRUE;
}

void WidgetWindow::scaleChanged(GParamSpec*) { redraw(); }

void WidgetWindow::monitorsChanged() {
    // A monitor plugged in, taken away or resized moves the corners the widgets keep to.
    if (!surface_->placedByCompositor()) moveToPlacement();
}

}  // namespace kelda
