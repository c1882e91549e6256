#include "desktop/display/DesktopStacking.hpp"

#include "desktop/display/X11PagerRequest.hpp"
#include "desktop/display/X11Property.hpp"

#include <gdk/gdk.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace kelda {

namespace {

/// The host's own desktop-kind windows that are showing.
std::unordered_set<unsigned long> hostWindows(GdkDisplay* display) {
    std::unordered_set<unsigned long> windows;
    GList* toplevels = gdk_screen_get_toplevel_windows(gdk_display_get_default_screen(display));
    for (GList* each = toplevels; each; each = each->next) {
        auto* window = static_cast<GdkWindow*>(each->data);
        if (gdk_window_get_type_hint(window) == GDK_WINDOW_TYPE_HINT_DESKTOP && gdk_window_is_visible(window)) {
            windows.insert(gdk_x11_window_get_xid(window));
        }
    }
    g_list_free(toplevels);
    return windows;
}

/// Asks the window manager, as a pager does, to raise `window` to the top of its layer: asked to
/// stack it just above a sibling instead, KWin would put it under the next application window
/// above that sibling, which leaves it in the desktop layer where it was.
void raiseInItsLayer(GdkDisplay* display, Window window) {
    sendPagerRequest(display, window, "_NET_RESTACK_WINDOW", None, Above);
}

}  // namespace

DesktopStacking::DesktopStacking(GdkDisplay* display) {
    if (!GDK_IS_X11_DISPLAY(display)) return;
    display_ = display;
    root_ = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
    // The window manager rewrites its stacking list on the root whenever the stacking changes.
    gdk_window_set_events(root_, static_cast<GdkEventMask>(gdk_window_get_events(root_) | GDK_PROPERTY_CHANGE_MASK));
    gdk_window_add_filter(root_, &DesktopStacking::rootEvent, this);
}

DesktopStacking::~DesktopStacking() {
    if (root_) gdk_window_remove_filter(root_, &DesktopStacking::rootEvent, this);
}

GdkFilterReturn DesktopStacking::rootEvent(GdkXEvent* event, GdkEvent*, gpointer self) {
    auto* stacking = static_cast<DesktopStacking*>(self);
    const auto* xevent = static_cast<const XEvent*>(event);
    if (xevent->type == PropertyNotify &&
        xevent->xproperty.atom ==
            gdk_x11_get_xatom_by_name_for_display(stacking->display_, "_NET_CLIENT_LIST_STACKING") &&
        !stacking->pending_) {
        // Once for a burst of changes, such as a window manager's start.
        stacking->pending_.reset(g_idle_add(&DesktopStacking::restackNow, stacking));
    }
    return GDK_FILTER_CONTINUE;
}

gboolean DesktopStacking::restackNow(gpointer self) {
    auto* stacking = static_cast<DesktopStacking*>(self);
    stacking->pending_.ended();
    stacking->restack();
    return G_SOURCE_REMOVE;
}

bool DesktopStacking::desktopKind(unsigned long window) {
    const auto known = kinds_.find(window);
    if (known != kinds_.end()) return known->second;
    const std::vector<unsigned long> types = x11ListProperty(display_, window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    const bool desktop = std::ranges::find(types, gdk_x11_get_xatom_by_name_for_display(
                                                      display_, "_NET_WM_WINDOW_TYPE_DESKTOP")) != types.end();
    kinds_.emplace(window, desktop);
    return desktop;
}

void DesktopStacking::restack() {
    const std::unordered_set<unsigned long> ours = hostWindows(display_);
    if (ours.empty()) return;
    // Bottom to top.
    const std::vector<unsigned long> stacking =
        x11ListProperty(display_, GDK_WINDOW_XID(root_), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    std::erase_if(kinds_, [&](const auto& known) { return std::ranges::find(stacking, known.first) == stacking.end(); });
    std::vector<unsigned long> widgets;
    bool covered = false;
    for (const unsigned long window : stacking) {
        if (ours.contains(window)) {
            widgets.push_back(window);
        } else {
            covered = covered || (!widgets.empty() && desktopKind(window));
        }
    }
    if (!covered) return;
    // Raised bottom first, they keep their order among themselves.
    for (const unsigned long widget : widgets) raiseInItsLayer(display_, widget);
}

}  // namespace kelda
