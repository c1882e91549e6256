#include "desktop/display/X11ConnectionLoss.hpp"

#include <gdk/gdkx.h>
// After GTK's headers, whose names the X headers' macros (None, Status) would otherwise rename.
#include <X11/Xlib.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "desktop/base/Diagnostics.hpp"
#include "desktop/display/DisplayLoss.hpp"

namespace kelda {

namespace {

// Xlib's handler of a broken connection takes no data of its own.
std::string xLine;
/// GDK's, given back when the watch goes.
XIOErrorHandler formerXHandler = nullptr;

int xConnectionBroken(Display*) {
    processDiagnostics().tell(xLine);
    // Not exit(): what atexit() would run still talks to the broken connection, as GDK knows.
    ::_exit(1);
}

}  // namespace

X11ConnectionLoss::X11ConnectionLoss(GdkDisplay* display) {
    if (!GDK_IS_X11_DISPLAY(display)) return;
    xLine = lostDisplayLine(display);
    formerXHandler = XSetIOErrorHandler(&xConnectionBroken);
}

X11ConnectionLoss::~X11ConnectionLoss() {
    if (formerXHandler) XSetIOErrorHandler(std::exchange(formerXHandler, nullptr));
}

}  // namespace kelda
