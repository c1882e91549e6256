#include "desktop/support/AccessibilityBus.hpp"

#include <gio/gio.h>

#include <chrono>
#include <stdexcept>

#include "desktop/support/Eventually.hpp"

namespace kelda::testing {

namespace {

using namespace std::chrono_literals;

/// Whether org.a11y.Bus on `session` gives the accessibility bus's address.
bool answers(GDBusConnection* session) {
    GVariant* reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                  "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (!reply) return false;
    g_variant_unref(reply);
    return true;
}

}  // namespace

AccessibilityBus::AccessibilityBus(const std::map<std::string, std::string>& environment)
    : launcher_(Command{{"/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1"}, environment}) {
    GError* error = nullptr;
    GDBusConnection* session = g_dbus_connection_new_for_address_sync(
        environment.at("DBUS_SESSION_BUS_ADDRESS").c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!session) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("cannot reach the session bus: " + message);
    }
    // The host's toolkit asks once, at its start: the bus must be there before any host is.
    bool ready = false;
    eventually(
        [&] {
            ready = answers(session);
            return ready || !launcher_.running();
        },
        30s);
    g_object_unref(session);
    if (!ready) throw std::runtime_error("the accessibility bus did not come up: " + launcher_.errors().text());
}

}  // namespace kelda::testing
