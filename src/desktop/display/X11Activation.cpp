#include "desktop/display/X11Activation.hpp"

#include "desktop/display/X11Property.hpp"

#include <gdk/gdkx.h>
// After GTK's headers, whose names the X headers' macros (None, Status) would otherwise rename.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace kelda {

namespace {

// What _NET_ACTIVE_WINDOW's source indication says of a request: made by a pager for the user.
constexpr long sourcePager = 2;

Atom atom(GdkDisplay* display, const char* name) { return gdk_x11_get_xatom_by_name_for_display(display, name); }

}  // namespace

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
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = atom(display, "_NET_ACTIVE_WINDOW");
        message.xclient.format = 32;
        message.xclient.data.l[0] = sourcePager;
        message.xclient.data.l[1] = static_cast<long>(now);
        XSendEvent(x11, DefaultRootWindow(x11), False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    } else {
        XSetInputFocus(x11, window, RevertToParent, now);
    }
    gdk_x11_display_error_trap_pop_ignored(display);
}

}  // namespace kelda
