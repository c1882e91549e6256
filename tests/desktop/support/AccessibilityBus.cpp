#include "desktop/support/AccessibilityBus.hpp"

#include <gio/gio.h>

#include <chrono>
#include <optional>
#include <stdexcept>

#include "desktop/support/Eventually.hpp"

namespace kelda::testing {

namespace {

using namespace std::chrono_literals;

/// A connection to the message bus at `address`; none when it cannot be reached, and then why in `error`.
GDBusConnection* connectToBus(const std::string& address, GError** error = nullptr) {
    return g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, error);
}

/// The reply to a call of `method` on `connection`, of `type`; none on any error.
GVariant* call(GDBusConnection* connection, const char* destination, const char* path, const char* interface,
               const char* method, GVariant* arguments, const char* type) {
    return g_dbus_connection_call_sync(connection, destination, path, interface, method, arguments,
                                       G_VARIANT_TYPE(type), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
}

/// The accessibility bus's address, as org.a11y.Bus on `session` gives it; none when it does not answer.
std::optional<std::string> accessibilityAddress(GDBusConnection* session) {
    GVariant* reply = call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr, "(s)");
    if (!reply) return std::nullopt;
    const gchar* address = nullptr;
    g_variant_get(reply, "(&s)", &address);
    std::string copy = address;
    g_variant_unref(reply);
    return copy;
}

/// The name of the accessible object at `path` of the application `owner` on `bus`; empty when it does not answer.
std::string accessibleName(GDBusConnection* bus, const char* owner, const char* path) {
    GVariant* reply = call(bus, owner, path, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", "org.a11y.atspi.Accessible", "Name"), "(v)");
    if (!reply) return {};
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    std::string name = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ? g_variant_get_string(value, nullptr) : "";
    g_variant_unref(value);
    g_variant_unref(reply);
    return name;
}

}  // namespace

AccessibilityBus::AccessibilityBus(const std::map<std::string, std::string>& environment)
    : launcher_(Command{{"/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1"}, environment}) {
    GError* error = nullptr;
    GDBusConnection* session = connectToBus(environment.at("DBUS_SESSION_BUS_ADDRESS"), &error);
    if (!session) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("cannot reach the session bus: " + message);
    }
    // The host's toolkit asks once, at its start: the bus must be there before any host is.
    bool ready = false;
    eventually(
        [&] {
            ready = accessibilityAddress(session).has_value();
            return ready || !launcher_.running();
        },
        30s);
    g_object_unref(session);
    if (!ready) throw std::runtime_error("the accessibility bus did not come up: " + launcher_.errors().text());
}

std::vector<std::string> accessibleApplications(const std::map<std::string, std::string>& environment) {
    std::vector<std::string> names;
    GDBusConnection* session = connectToBus(environment.at("DBUS_SESSION_BUS_ADDRESS"));
    if (!session) return names;
    const std::optional<std::string> address = accessibilityAddress(session);
    g_object_unref(session);
    GDBusConnection* bus = address ? connectToBus(*address) : nullptr;
    if (!bus) return names;
    // The desktop's children, each an application's bus name and the path of its root.
    if (GVariant* reply = call(bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                               "org.a11y.atspi.Accessible", "GetChildren", nullptr, "(a(so))")) {
        GVariantIter* children = nullptr;
        g_variant_get(reply, "(a(so))", &children);
        const gchar* owner = nullptr;
        const gchar* path = nullptr;
        while (g_variant_iter_loop(children, "(&s&o)", &owner, &path)) {
            names.push_back(accessibleName(bus, owner, path));
        }
        g_variant_iter_free(children);
        g_variant_unref(reply);
    }
    g_object_unref(bus);
    return names;
}

}  // namespace kelda::testing
