#include "desktop/display/X11PagerRequest.hpp"

#include <gdk/gdkx.h>
// After GTK's headers, whose names the X headers' macros (None, Status) would otherwise rename.
#include <X11/Xlib.h>

namespace kelda {

namespace {

// What a client message's source indication says of a request: made by a pager for the user.
constexpr long sourcePager = 2;

}  // namespace

void sendPagerRequest(GdkDisplay* display, unsigned long window, const char* message, long first, long second) {
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(display, message);
    request.xclient.format = 32;
    request.xclient.data.l[0] = sourcePager;
    request.xclient.data.l[1] = first;
    request.xclient.data.l[2] = second;
    Display* x11 = GDK_DISPLAY_XDISPLAY(display);
    XSendEvent(x11, DefaultRootWindow(x11), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
}

}  // namespace kelda
