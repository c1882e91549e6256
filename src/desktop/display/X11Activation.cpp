#include "desktop/display/X11Activation.hpp"

#include "desktop/display/X11PagerRequest.hpp"
#include "desktop/display/X11Property.hpp"

#include <gdk/gdkx.h>
// After GTK's headers, whose names the X headers' macros (None, Status) would otherwise rename.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace kelda {

std::optional<X11WindowId> activeX11Window(GdkDisplay* display) {
    if (!GDK_IS_X11_DISPLAY(display)) return std::nullopt;
    const std::vector<unsigned long> active =
        x11ListProperty(display, DefaultRootWindow(GDK_DISPLAY_XDISPLAY(display)), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (active.size() != 1 || active.front() == None) return std::nullopt;
    return active.front();
}

void activateX11Window(GdkWindow* asking, X11WindowId window) {
    GdkDisplay* display = gdk_window_get_display(asking);
    if (!GDK_IS_X11_DISPLAY(display)) return;
    Display* x11 = GDK_DISPLAY_XDISPLAY(display);
    GdkScreen* screen = gdk_window_get_screen(asking);
    // Read off a property change on a window that hears of them: the root window does not.
    const Time now = gdk_x11_get_server_time(asking);
    gdk_x11_display_error_trap_push(display);
    if (gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW"))) {
        sendPagerRequest(display, window, "_NET_ACTIVE_WINDOW", static_cast<long>(now), 0);
    } else {
        XSetInputFocus(x11, window, RevertToParent, now);
    }
    gdk_x11_display_error_trap_pop_ignored(display);
}

}  // namespace kelda
