/*
 * Sends reload and gallery requests to the running widget host and waits for the outcome. Both
 * requests go through callHost, which makes one blocking D-Bus call and returns nothing on success
 * or a line saying what went wrong. GLib's objects are released by hand here, so each way out has
 * to free what it holds.
 */
#include "desktop/session/HostRequest.hpp"

#include <gio/gio.h>

#include "desktop/session/HostBus.hpp"

namespace kelda {

namespace {

/// How long a request waits for the host's answer: a host that is stopped or hangs never answers.
constexpr int answerTimeoutMilliseconds = 5000;

/// Calls `method` of the running host; `refused` leads the host's own answer when it says no.
std::optional<std::string> callHost(const char* method, GVariant* parameters, const std::string& refused) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        // A new variant is floating and the call below would consume it. On this path no call is
        // made, so it is sunk and released here.
        if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
        std::string why = "no widget host is running (no session bus: " + std::string(error->message) + ")";
        g_error_free(error);
        return why;
    }
    const std::string id = hostApplicationId();
    GVariant* reply = g_dbus_connection_call_sync(bus, id.c_str(), hostObjectPath().c_str(), id.c_str(), method,
                                                  parameters, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                  answerTimeoutMilliseconds, nullptr, &error);
    g_object_unref(bus);
    if (reply) {
        g_variant_unref(reply);
        return std::nullopt;
    }
    const bool absent = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
    const bool silent = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
    // Cuts GIO's "GDBus.Error:<name>: " lead from the message in place, leaving the host's own
    // words for the last case below.
    g_dbus_error_strip_remote_error(error);
    std::string why = absent   ? "no widget host is running"
                      : silent ? "the widget host did not answer within " +
                                     std::to_string(answerTimeoutMilliseconds / 1000) + " seconds"
                               : refused + ": " + std::string(error->message);
    // The message belongs to the error, so it is freed after `why` has copied the text.
    g_error_free(error);
    return why;
}

}  // namespace

std::optional<std::string> requestReload(const std::optional<std::string>& kind) {
    // No kind means every timeline, asked for without arguments.
    return callHost(kind ? "ReloadTimelines" : "ReloadAllTimelines",
                    kind ? g_variant_new("(s)", kind->c_str()) : nullptr, "the widget host did not reload");
}

std::optional<std::string> requestGallery() {
    return callHost("ShowGallery", nullptr, "the widget host did not show its gallery");
}

}  // namespace kelda
