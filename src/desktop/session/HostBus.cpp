/*
 * Both ends of the host's D-Bus interface are here, sharing one bus name, object path and set of
 * method names. On the calling side, the request functions choose a method and its argument, and
 * callHost makes one blocking call and turns the outcome into nothing or a single line of text. On
 * the host's side, HostBusServer registers the interface, and called() decodes each call into a
 * HostCommand, runs the handler and answers from its result. A refusal travels back as a D-Bus
 * error, whose text callHost strips of GIO's lead before showing it.
 */
#include "desktop/session/HostBus.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "kelda/BuildSettings.hpp"
#include "utility/glib/GlibHandles.hpp"

namespace kelda {

namespace {

// These names are written out again in interfaceXml, and the two must stay equal: GDBus turns away
// a method the XML doesn't declare before called() sees it.
constexpr const char* reloadAllMethod = "ReloadAllTimelines";
constexpr const char* reloadMethod = "ReloadTimelines";
constexpr const char* showGalleryMethod = "ShowGallery";
constexpr const char* focusMethod = "Focus";

/// The interface, its name standing for '@'.
constexpr const char* interfaceXml = R"(<node>
  <interface name='@'>
    <method name='ReloadAllTimelines'/>
    <method name='ReloadTimelines'><arg type='s' name='kind' direction='in'/></method>
    <method name='ShowGallery'/>
    <method name='Focus'><arg type='s' name='kind' direction='in'/></method>
  </interface>
</node>)";

/// How long a request waits for the host's answer: a host that is stopped or hangs never answers.
constexpr int answerTimeoutMilliseconds = 5000;

// Frees the parsed node when the constructor ends; the registration holds its own reference to the
// interface description, so it outlives the node.
struct NodeInfoUnref {
    void operator()(GDBusNodeInfo* node) const { g_dbus_node_info_unref(node); }
};

/// Calls `method` of the running host; `refused` leads the host's own answer when it says no.
std::optional<std::string> callHost(const char* method, GVariant* parameters, const std::string& refused) {
    // Owned from here on, whatever happens.
    const VariantPointer owned(parameters ? g_variant_ref_sink(parameters) : nullptr);
    ErrorHolder error;
    const GObjectPointer<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    // On this path no call is made that could take over a floating `parameters`, so `owned` is
    // what frees them.
    if (!bus) return "no widget host is running (no session bus: " + error.message() + ")";
    const std::string id = hostApplicationId();
    // The id appears twice because the bus name and the interface name are the same. NO_AUTO_START
    // keeps a request from launching a host, so an absent one comes back as an error.
    const VariantPointer reply(g_dbus_connection_call_sync(bus.get(), id.c_str(), hostObjectPath().c_str(), id.c_str(),
                                                           method, owned.get(), nullptr,
                                                           G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                           answerTimeoutMilliseconds, nullptr, error.out()));
    if (reply) return std::nullopt;
    // The bus daemon has two errors for a name nobody owns; both mean here that the host isn't
    // running.
    if (error.matches(G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
        error.matches(G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) {
        return "no widget host is running";
    }
    // This error arises on the calling side once the time is up. The division gives whole seconds,
    // 5000 / 1000 = 5, so a limit such as 2500 would be told as 2.
    if (error.matches(G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
        return "the widget host did not answer within " + std::to_string(answerTimeoutMilliseconds / 1000) +
               " seconds";
    }
    // The host's own words, without the lead "GDBus.Error:<name>: " by which GIO names the D-Bus error.
    std::string message = error.message();
    constexpr std::string_view remoteLead = "GDBus.Error:";
    if (message.starts_with(remoteLead)) {
        // The search starts past the lead's own colon. From
        // "GDBus.Error:org.freedesktop.DBus.Error.InvalidArgs: no widget is placed" it finds the
        // colon after InvalidArgs, and the erase leaves "no widget is placed". Text without a
        // colon and space there is kept whole.
        const std::size_t colon = message.find(':', remoteLead.size());
        if (colon != std::string::npos && message.compare(colon, 2, ": ") == 0) message.erase(0, colon + 2);
    }
    return refused + ": " + message;
}

}  // namespace

std::string hostApplicationId() { return std::string(hostBundleIdentifier) + ".Widgets"; }

// Object paths allow only letters, digits, underscores and slashes, while a bus name may hold
// hyphens: "app.my-host.Widgets" becomes "/app/my_host/Widgets".
std::string hostObjectPath() {
    std::string path = "/" + hostApplicationId();
    std::replace(path.begin(), path.end(), '.', '/');
    std::replace(path.begin(), path.end(), '-', '_');
    return path;
}

// Without a bus, registration_ stays 0 and the destructor has nothing to undo. The registration
// keeps `this` as its user data, so the object has to stay at one address until it is
// unregistered.
HostBusServer::HostBusServer(GDBusConnection* bus, Handler handle) : handle_(std::move(handle)), bus_(bus) {
    if (!bus) return;
    const std::string id = hostApplicationId();
    std::string xml = interfaceXml;
    xml.replace(xml.find('@'), 1, id);
    const std::unique_ptr<GDBusNodeInfo, NodeInfoUnref> node(g_dbus_node_info_new_for_xml(xml.c_str(), nullptr));
    // The two null entries are the property getter and setter; the interface declares no
    // properties.
    static const GDBusInterfaceVTable vtable{&HostBusServer::called, nullptr, nullptr, {}};
    registration_ = g_dbus_connection_register_object(bus, hostObjectPath().c_str(), node->interfaces[0], &vtable,
                                                      this, nullptr, nullptr);
}

HostBusServer::~HostBusServer() {
    if (registration_) g_dbus_connection_unregister_object(bus_, registration_);
}

void HostBusServer::called(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    const std::string_view name = method;
    // Reload can be the fallback because GDBus passes on only methods declared in the XML, and
    // ReloadTimelines is the one left after the three tests.
    HostCommand command{.verb = name == showGalleryMethod ? HostCommand::Verb::showGallery
                                : name == reloadAllMethod ? HostCommand::Verb::reloadAll
                                : name == focusMethod     ? HostCommand::Verb::focus
                                                          : HostCommand::Verb::reload};
    if (name == reloadMethod || name == focusMethod) {
        const gchar* kind = nullptr;
        // "&s" borrows the string from `parameters`, which lasts only for this call; the
        // assignment to command.kind makes the copy.
        g_variant_get(parameters, "(&s)", &kind);
        command.kind = kind;
    }
    // Each branch answers the invocation exactly once, which also gives it up. A refused Focus
    // with "" is told "no widget is placed", one with "clock" "no widget of kind 'clock' is
    // placed".
    if (static_cast<HostBusServer*>(self)->handle_(command)) {
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (command.kind.empty()) {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                              "no widget is placed");
    } else {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                              "no widget of kind '%s' is placed", command.kind.c_str());
    }
}

// No kind and an empty kind differ here: the first calls ReloadAllTimelines without arguments, the
// second ReloadTimelines with "".
std::optional<std::string> requestReload(const std::optional<std::string>& kind) {
    return callHost(kind ? reloadMethod : reloadAllMethod, kind ? g_variant_new("(s)", kind->c_str()) : nullptr,
                    "the widget host did not reload");
}

std::optional<std::string> requestGallery() {
    return callHost(showGalleryMethod, nullptr, "the widget host did not show its gallery");
}

std::optional<std::string> requestFocus(const std::optional<std::string>& kind) {
    // Focus is declared with one string, so a missing kind is sent as "", which the host reads as
    // any widget.
    return callHost(focusMethod, g_variant_new("(s)", kind ? kind->c_str() : ""),
                    "the widget host gave no widget the keyboard");
}

}  // namespace kelda
