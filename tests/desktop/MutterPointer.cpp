// Moves and presses the pointer of a headless mutter through its remote desktop D-Bus API, the only
// way in for input to Wayland clients there:
//
//   kelda-mutter-pointer
//
// Each line on standard input is an action: "move DX DY", relative and stopped at the monitor's
// edges, so that a large move into a corner gives a known place to start from; "press" or
// "release" for the primary button. Standard output says "ready" once the pointer is there, and
// "done" once each action has been taken. Mutter ends a remote desktop session, and takes its
// pointer away, as soon as the connection that made it goes, so one process holds the session
// from before the clients come, which see the pointer only if it is there when they start.
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

namespace {

constexpr const char* busName = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* sessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";
/// The primary button, as the kernel's input events name it.
constexpr int leftButton = 0x110;

/// Calls `method` on the remote desktop object at `path`, exiting with a message when it fails.
GVariant* call(GDBusConnection* bus, const char* path, const char* interface, const char* method,
               GVariant* arguments) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, busName, path, interface, method, arguments, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (!reply) {
        std::fprintf(stderr, "kelda-mutter-pointer: %s failed: %s\n", method, error->message);
        std::exit(1);
    }
    return reply;
}

/// The call that takes `action`, with its arguments; none for an action it does not know.
std::optional<std::pair<const char*, GVariant*>> callFor(const std::string& action) {
    std::istringstream words(action);
    std::string verb;
    words >> verb;
    double dx = 0;
    double dy = 0;
    if (verb == "move" && words >> dx >> dy) {
        return std::pair{"NotifyPointerMotionRelative", g_variant_new("(dd)", dx, dy)};
    }
    if (verb == "press" || verb == "release") {
        return std::pair{"NotifyPointerButton", g_variant_new("(ib)", leftButton, verb == "press")};
    }
    return std::nullopt;
}

}  // namespace

int main() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        std::fprintf(stderr, "kelda-mutter-pointer: no session bus: %s\n", error->message);
        return 1;
    }
    GVariant* created =
        call(bus, "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop", "CreateSession", nullptr);
    const char* session = nullptr;
    g_variant_get(created, "(&o)", &session);
    g_variant_unref(call(bus, session, sessionInterface, "Start", nullptr));
    std::cout << "ready" << std::endl;
    for (std::string action; std::getline(std::cin, action);) {
        const auto taking = callFor(action);
        if (!taking) {
            std::fprintf(stderr, "kelda-mutter-pointer: no action '%s'\n", action.c_str());
            return 2;
        }
        g_variant_unref(call(bus, session, sessionInterface, taking->first, taking->second));
        std::cout << "done" << std::endl;
    }
    g_variant_unref(call(bus, session, sessionInterface, "Stop", nullptr));
    g_variant_unref(created);
    g_object_unref(bus);
    return 0;
}
