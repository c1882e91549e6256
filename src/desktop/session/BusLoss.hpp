#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "utility/glib/GlibHandles.hpp"

namespace kelda {

/// Tells when the application loses its session bus, which GLib would otherwise end it for without
/// a word and with success (SIGTERM, which reads as asked for): a supervisor restarting on failure
/// would then leave the desktop without widgets. Told once, as "lost the session bus"; the one told
/// then ends the application with a failure.
class BusLoss {
public:
    BusLoss(GApplication* application, std::function<void(const std::string& what)> lost);
    BusLoss(const BusLoss&) = delete;
    BusLoss& operator=(const BusLoss&) = delete;

private:
    static void closed(GDBusConnection*, gboolean, GError*, gpointer data);

    std::function<void(const std::string&)> lost_;
    SignalConnection closed_;
};

}  // namespace kelda
