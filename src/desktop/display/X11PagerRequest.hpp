#pragma once

#include <gtk/gtk.h>

namespace kelda {

/// Sends the window manager the client message `message` (such as _NET_ACTIVE_WINDOW) about
/// `window`, with `first` and `second` after its source indication, as a pager sends it: a request
/// made for the user, which window managers carry out as asked.
void sendPagerRequest(GdkDisplay* display, unsigned long window, const char* message, long first, long second);

}  // namespace kelda
