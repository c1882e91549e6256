#include "desktop/windows/SessionLoss.hpp"

#include <gtk/gtk.h>
#include <unistd.h>

#include <utility>

#include "desktop/base/QuotedText.hpp"

#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif

namespace kelda {

namespace {

std::string lostDisplay(GdkDisplay* display) { return "lost the display " + quotedText(gdk_display_get_name(display)); }

#ifdef GDK_WINDOWING_X11
// Xlib's handler of a broken connection takes no data of its own.
Diagnostics xDiagnostics;
std::string xLine;
/// GDK's, given back when the watch goes.
XIOErrorHandler formerXHandler = nullptr;

int xConnectionBroken(Display*) {
    xDiagnostics.tell(xLine);
    // Not exit(): what atexit() would run still talks to the broken connection, as GDK knows.
    ::_exit(1);
}
#endif

}  // namespace

SessionLoss::SessionLoss(GApplication* application, [[maybe_unused]] Diagnostics diagnostics,
                         std::function<void(const std::string& what)> lost)
    : lost_(std::move(lost)) {
    if (GDBusConnection* bus = g_application_get_dbus_connection(application)) {
        // Else GLib ends the process with SIGTERM, which reads as asked for.
        g_dbus_connection_set_exit_on_close(bus, FALSE);
        busClosed_ = SignalConnection(bus, "closed", G_CALLBACK(&SessionLoss::busClosed), this);
    }
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return;
    displayClosed_ = SignalConnection(display, "closed", G_CALLBACK(&SessionLoss::displayClosed), this);
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) {
        xDiagnostics = diagnostics;
        xLine = lostDisplay(display);
        formerXHandler = XSetIOErrorHandler(&xConnectionBroken);
    }
#endif
}

SessionLoss::~SessionLoss() {
#ifdef GDK_WINDOWING_X11
    if (formerXHandler) XSetIOErrorHandler(std::exchange(formerXHandler, nullptr));
#endif
}

void SessionLoss::busClosed(GDBusConnection*, gboolean, GError*, gpointer data) {
    static_cast<SessionLoss*>(data)->lost_("lost the session bus");
}

void SessionLoss::displayClosed(GObject* display, gboolean isError, gpointer data) {
    if (isError) static_cast<SessionLoss*>(data)->lost_(lostDisplay(GDK_DISPLAY(display)));
}

}  // namespace kelda
