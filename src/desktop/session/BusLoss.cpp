#include "desktop/session/BusLoss.hpp"

#include <utility>

namespace kelda {

BusLoss::BusLoss(GApplication* application, std::function<void(const std::string& what)> lost)
    : lost_(std::move(lost)) {
    GDBusConnection* bus = g_application_get_dbus_connection(application);
    if (!bus) return;
    // Else GLib ends the process with SIGTERM, which reads as asked for.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    closed_ = SignalConnection(bus, "closed", G_CALLBACK(&BusLoss::closed), this);
}

void BusLoss::closed(GDBusConnection*, gboolean, GError*, gpointer data) {
    static_cast<BusLoss*>(data)->lost_("lost the session bus");
}

}  // namespace kelda
