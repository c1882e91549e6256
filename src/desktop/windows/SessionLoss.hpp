#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "desktop/base/Diagnostics.hpp"
#include "utility/glib/GlibHandles.hpp"

namespace kelda {

/// Tells when the application loses its session bus or its display, which GLib and GDK would
/// otherwise end it for without a word and, for the bus, with success: a supervisor restarting on
/// failure would then leave the desktop without widgets. Told once, with one line such as
/// "lost the session bus"; the one told then ends the application with a failure.
/// A broken X11 connection cannot be outlived: its line is told on `diagnostics` and the process
/// exits 1 at once, as GDK would.
class SessionLoss {
public:
    SessionLoss(GApplication* application, Diagnostics diagnostics, std::function<void(const std::string& what)> lost);
    ~SessionLoss();
    SessionLoss(const SessionLoss&) = delete;
    SessionLoss& operator=(const SessionLoss&) = delete;

private:
    static void busClosed(GDBusConnection*, gboolean, GError*, gpointer data);
    static void displayClosed(GObject*, gboolean isError, gpointer data);

    std::function<void(const std::string&)> lost_;
    SignalConnection busClosed_;
    SignalConnection displayClosed_;
};

}  // namespace kelda
