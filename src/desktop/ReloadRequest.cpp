#include "desktop/ReloadRequest.hpp"

#include <gio/gio.h>

#include "desktop/HostBus.hpp"

namespace kelda {

std::optional<std::string> requestReload(const std::optional<std::string>& kind) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        std::string why = "no widget host is running (no session bus: " + std::string(error->message) + ")";
        g_error_free(error);
        return why;
    }
    const std::string id = hostApplicationId();
    GVariant* reply = g_dbus_connection_call_sync(
        bus, id.c_str(), hostObjectPath().c_str(), id.c_str(), kind ? "ReloadTimelines" : "ReloadAllTimelines",
        kind ? g_variant_new("(s)", kind->c_str()) : nullptr, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr,
        &error);
    g_object_unref(bus);
    if (reply) {
        g_variant_unref(reply);
        return std::nullopt;
    }
    const bool absent = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
    g_dbus_error_strip_remote_error(error);
    std::string why = absent ? "no widget host is running" : "the widget host did not reload: " + std::string(error->message);
    g_error_free(error);
    return why;
}

}  // namespace kelda
