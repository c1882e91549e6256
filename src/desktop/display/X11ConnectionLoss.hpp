#pragma once

#include <gdk/gdk.h>

namespace kelda {

/// While it lives, a broken connection to the X server ends the process at once with exit status 1,
/// as GDK would, but with one line on the host's diagnostics that names the display: "lost the
/// display :0". Such a connection cannot be outlived, so no one else is told. One at a time, since
/// Xlib has one handler for every connection; nothing off X11.
class X11ConnectionLoss {
public:
    explicit X11ConnectionLoss(GdkDisplay* display);
    ~X11ConnectionLoss();
    X11ConnectionLoss(const X11ConnectionLoss&) = delete;
    X11ConnectionLoss& operator=(const X11ConnectionLoss&) = delete;
};

}  // namespace kelda
