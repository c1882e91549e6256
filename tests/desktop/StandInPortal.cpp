// Stands in for the desktop portal's settings on a test's private session bus: it answers for the
// appearance's colour scheme and changes it when told on standard input.
//
//   kelda-stand-in-portal [--scheme dark|light|default] [--without-read-one]
//
// Each line on standard input, "dark", "light" or "default", sets the scheme and emits
// SettingChanged. Standard output says "ready" once the portal's name is owned, and "changed N"
// once a change has gone out on the bus. `--without-read-one` answers as an older portal that only
// has Read.
#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr const char* busName = "org.freedesktop.portal.Desktop";
constexpr const char* objectPath = "/org/freedesktop/portal/desktop";
constexpr const char* interfaceName = "org.freedesktop.portal.Settings";
constexpr const char* appearance = "org.freedesktop.appearance";
constexpr const char* colorSchemeKey = "color-scheme";

// GDBus checks incoming calls against this description before they reach callMethod, so the names
// and signatures here must agree with what the handlers unpack and return.
constexpr const char* currentInterface = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll"><arg type="as" name="namespaces" direction="in"/><arg type="a{sa{sv}}" name="value" direction="out"/></method>
    <method name="Read"><arg type="s" name="namespace" direction="in"/><arg type="s" name="key" direction="in"/><arg type="v" name="value" direction="out"/></method>
    <method name="ReadOne"><arg type="s" name="namespace" direction="in"/><arg type="s" name="key" direction="in"/><arg type="v" name="value" direction="out"/></method>
    <signal name="SettingChanged"><arg type="s" name="namespace"/><arg type="s" name="key"/><arg type="v" name="value"/></signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)";

// Differs from the description above only in lacking ReadOne. GDBus itself then refuses a call to
// ReadOne as an unknown method, so callMethod needs no check for it.
constexpr const char* olderInterface = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll"><arg type="as" name="namespaces" direction="in"/><arg type="a{sa{sv}}" name="value" direction="out"/></method>
    <method name="Read"><arg type="s" name="namespace" direction="in"/><arg type="s" name="key" direction="in"/><arg type="v" name="value" direction="out"/></method>
    <signal name="SettingChanged"><arg type="s" name="namespace"/><arg type="s" name="key"/><arg type="v" name="value"/></signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)";

// The state shared by all the callbacks. It lives in main's frame and is passed as their user
// data; they run on the one main loop, so it needs no lock.
struct Portal {
    guint32 colorScheme = 0;
    bool withReadOne = true;
    // Null until busAcquired runs; readCommand refuses to change the scheme before then.
    GDBusConnection* connection = nullptr;
    GMainLoop* loop = nullptr;
};

// Maps a word to the number sent on the bus. The match is exact, so "Dark" or a word with a
// trailing space gives nullopt, which callers must tell apart from the valid 0 of "default".
std::optional<guint32> colorSchemeNamed(const std::string& name) {
    if (name == "default") return 0;
    if (name == "dark") return 1;
    if (name == "light") return 2;
    return std::nullopt;
}

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    // Standard output is usually buffered in full when it is a pipe, so without the flush a test
    // waiting for the line could wait until this process ends.
    std::fflush(stdout);
}

// Answers all the methods of the interface. ReadAll is dealt with first because it takes an array
// of namespaces, while Read and ReadOne both take two strings and share the code after it.
void callMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    const auto* portal = static_cast<const Portal*>(data);
    if (std::strcmp(method, "ReadAll") == 0) {
        GVariantBuilder namespaces;
        g_variant_builder_init(&namespaces, G_VARIANT_TYPE("a{sa{sv}}"));
        // The requested namespaces are not looked at: the reply is always one namespace holding
        // one key. With dark set it is {appearance: {color-scheme: 1}}.
        g_variant_builder_open(&namespaces, G_VARIANT_TYPE("{sa{sv}}"));
        g_variant_builder_add(&namespaces, "s", appearance);
        g_variant_builder_open(&namespaces, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&namespaces, "{sv}", colorSchemeKey, g_variant_new_uint32(portal->colorScheme));
        g_variant_builder_close(&namespaces);
        g_variant_builder_close(&namespaces);
        // This takes over the builder's contents and ends it, so the builder needs no clearing
        // afterwards.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{sa{sv}})", &namespaces));
        return;
    }
    const gchar* settingNamespace = nullptr;
    const gchar* key = nullptr;
    // The & in the format borrows the strings from the parameters, so they must not be freed or
    // kept past this call.
    g_variant_get(parameters, "(&s&s)", &settingNamespace, &key);
    if (std::strcmp(settingNamespace, appearance) != 0 || std::strcmp(key, colorSchemeKey) != 0) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                                   "Requested setting not found");
        return;
    }
    GVariant* value = g_variant_new_uint32(portal->colorScheme);
    // Read wraps the value in one more variant than ReadOne does.
    if (std::strcmp(method, "Read") == 0) value = g_variant_new_variant(value);
    // The format adds one variant of its own. With dark set, ReadOne answers <1> and Read answers
    // <<1>>.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
}

// The interface has a single readable property, version, so the property's name is not checked.
// The answer follows the description in use: 2 with ReadOne, 1 without.
GVariant* readProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
                       gpointer data) {
    return g_variant_new_uint32(static_cast<const Portal*>(data)->withReadOne ? 2 : 1);
}

const GDBusInterfaceVTable vtable = {callMethod, readProperty, nullptr, {}};

void nameAcquired(GDBusConnection*, const gchar*, gpointer) { say("ready"); }

// GLib also calls this when no connection to the bus could be made, in which case busAcquired
// never ran.
void nameLost(GDBusConnection*, const gchar* name, gpointer data) {
    std::fprintf(stderr, "kelda-stand-in-portal: cannot own %s\n", name);
    g_main_loop_quit(static_cast<Portal*>(data)->loop);
}

// GLib calls this before it asks for the name, so the object is already registered when
// nameAcquired says "ready" and a client's first call finds it.
void busAcquired(GDBusConnection* connection, const gchar*, gpointer data) {
    auto* portal = static_cast<Portal*>(data);
    portal->connection = connection;
    GDBusNodeInfo* node =
        g_dbus_node_info_new_for_xml(portal->withReadOne ? currentInterface : olderInterface, nullptr);
    g_dbus_connection_register_object(connection, objectPath, node->interfaces[0], &vtable, portal, nullptr, nullptr);
    // The registration holds its own reference to the interface description, so the node can be
    // let go of here.
    g_dbus_node_info_unref(node);
}

gboolean readCommand(GIOChannel* channel, GIOCondition, gpointer data) {
    auto* portal = static_cast<Portal*>(data);
    gchar* line = nullptr;
    gsize terminator = 0;
    // End of input or a read error ends the program, so a test can stop it by closing the pipe.
    if (g_io_channel_read_line(channel, &line, nullptr, &terminator, nullptr) != G_IO_STATUS_NORMAL) {
        g_main_loop_quit(portal->loop);
        return G_SOURCE_REMOVE;
    }
    // The terminator's position is used as the length, which drops the newline: "dark\n" gives
    // "dark", as colorSchemeNamed needs.
    const std::string command(line, terminator);
    g_free(line);
    const auto scheme = colorSchemeNamed(command);
    if (!scheme || portal->connection == nullptr) {
        std::fprintf(stderr, "kelda-stand-in-portal: cannot set '%s'\n", command.c_str());
        // A refused command leaves the scheme as it was and keeps the watch, so later lines are
        // still read.
        return G_SOURCE_CONTINUE;
    }
    // Stored before the signal goes out, so a client that reads the setting on hearing of the
    // change gets the new value.
    portal->colorScheme = *scheme;
    g_dbus_connection_emit_signal(portal->connection, nullptr, objectPath, interfaceName, "SettingChanged",
                                  g_variant_new("(ssv)", appearance, colorSchemeKey, g_variant_new_uint32(*scheme)),
                                  nullptr);
    // Emitting only queues the signal. The flush waits until it is written out, which is what
    // "changed" then reports.
    g_dbus_connection_flush_sync(portal->connection, nullptr, nullptr);
    say("changed " + std::to_string(*scheme));
    return G_SOURCE_CONTINUE;
}

gboolean quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    Portal portal;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        // Without a word after it, --scheme falls through to the usage message and exit code 2.
        if (argument == "--scheme" && index + 1 < argc) {
            const auto scheme = colorSchemeNamed(argv[++index]);
            if (!scheme) {
                std::fprintf(stderr, "kelda-stand-in-portal: no scheme '%s'\n", argv[index]);
                return 2;
            }
            portal.colorScheme = *scheme;
        } else if (argument == "--without-read-one") {
            portal.withReadOne = false;
        } else {
            std::fprintf(stderr, "usage: kelda-stand-in-portal [--scheme dark|light|default] [--without-read-one]\n");
            return 2;
        }
    }

    portal.loop = g_main_loop_new(nullptr, FALSE);
    // GLib runs these handlers from the main loop, not in signal context, so quitting the loop
    // from them is allowed.
    g_unix_signal_add(SIGTERM, quit, portal.loop);
    g_unix_signal_add(SIGINT, quit, portal.loop);
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), readCommand, &portal);
    // Without queueing, a name that already has an owner leads to nameLost instead of an endless
    // wait for "ready".
    const guint owner = g_bus_own_name(G_BUS_TYPE_SESSION, busName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, busAcquired,
                                       nameAcquired, nameLost, &portal, nullptr);
    g_main_loop_run(portal.loop);
    g_bus_unown_name(owner);
    g_io_channel_unref(input);
    g_main_loop_unref(portal.loop);
    return 0;
}
