#pragma once

#include <gio/gio.h>

#include <functional>
#include <optional>
#include <string>

// The contract between the running host and the command line on the session bus: the host's
// names, its interface, the host's side that serves it and the command line's side that calls it.

namespace kelda {

/// The running host's name on the session bus: `<hostBundleIdentifier>.Widgets`. Its D-Bus
/// interface has the same name and offers `ReloadAllTimelines()`, `ReloadTimelines(s kind)`,
/// `ShowGallery()` and `Focus(s kind)`.
std::string hostApplicationId();

/// The object the host's interface lives on, as GApplication names it: "/app/kelda/desktop/Widgets".
std::string hostObjectPath();

/// One call of the host's interface, as the host acts on it.
struct HostCommand {
    enum class Verb { reloadAll, reload, showGallery, focus };
    Verb verb;
    /// The kind, whole or suffix, whose widgets `reload` reloads or one of which `focus` gives the
    /// keyboard; for `focus`, empty means any.
    std::string kind;
    bool operator==(const HostCommand&) const = default;
};

/// The host's side: its interface on the bus, each call decoded into a HostCommand for the handler.
class HostBusServer {
public:
    /// Acts on a command; false when a reload or focus names a kind that no widget placed has,
    /// which the caller is then told.
    using Handler = std::function<bool(const HostCommand& command)>;

    /// Serves the interface on `bus`, which outlives this, until this goes; nothing without a bus.
    HostBusServer(GDBusConnection* bus, Handler handle);
    ~HostBusServer();
    HostBusServer(const HostBusServer&) = delete;
    HostBusServer& operator=(const HostBusServer&) = delete;

private:
    static void called(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);

    Handler handle_;
    GDBusConnection* bus_;
    guint registration_ = 0;
};

/// Asks the running desktop host to reload every widget's timeline, or those of one kind. Returns
/// nothing when the host took the request, else what went wrong, as one line.
std::optional<std::string> requestReload(const std::optional<std::string>& kind);

/// Asks the running desktop host to show its gallery, to add widgets and arrange them. Returns
/// nothing when the host took the request, else what went wrong, as one line.
std::optional<std::string> requestGallery();

/// Asks the running desktop host to give the keyboard to a widget of `kind`, or to the next widget
/// when none is given, opening nothing. Returns nothing when the host took the request, else what
/// went wrong, as one line.
std::optional<std::string> requestFocus(const std::optional<std::string>& kind);

}  // namespace kelda
