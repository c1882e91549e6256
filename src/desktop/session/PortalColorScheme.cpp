/*
 * Reads the portal's colour scheme once, blocking, then keeps it current from the portal's
 * SettingChanged signal. follow() gives an object only when that first read succeeds; both the
 * read value and later signalled ones pass through schemeFromPortal, and the callback runs only
 * when the resulting scheme differs from the stored one.
 */
#include "desktop/session/PortalColorScheme.hpp"

#include <string_view>
#include <utility>

#include "utility/glib/GlibHandles.hpp"

namespace kelda {

namespace {

constexpr const char* portalName = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* appearanceNamespace = "org.freedesktop.appearance";
constexpr const char* colorSchemeKey = "color-scheme";
// A portal that is started on demand at login may take a moment; the windows wait for no longer.
constexpr int portalTimeoutMilliseconds = 2000;

/// The portal's colour-scheme setting, or nothing when no portal answers. Older portals have only
/// `Read`, which wraps the value in one more variant.
GVariant* readPortalColorScheme(GDBusConnection* bus) {
    for (const char* method : {"ReadOne", "Read"}) {
        ErrorHolder error;
        // The argument tuple is built anew for each method because the call consumes the floating
        // variant.
        GVariant* reply = g_dbus_connection_call_sync(bus, portalName, portalPath, settingsInterface, method,
                                                      g_variant_new("(ss)", appearanceNamespace, colorSchemeKey),
                                                      G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
                                                      portalTimeoutMilliseconds, nullptr, error.out());
        if (reply) {
            GVariant* value = nullptr;
            g_variant_get(reply, "(v)", &value);
            g_variant_unref(reply);
            // ReadOne's value is already bare after the "(v)" is opened, while Read's still has a
            // variant around it. Each turn takes out the inner value before releasing its wrapper;
            // the caller owns the final one.
            while (g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
                GVariant* inner = g_variant_get_variant(value);
                g_variant_unref(value);
                value = inner;
            }
            return value;
        }
        // Only a portal that lacks ReadOne is asked again with Read. Another error, such as a
        // timeout, ends the attempt, so a silent portal doesn't cost a second two-second wait.
        if (!error.matches(G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) return nullptr;
    }
    return nullptr;
}

}  // namespace

// The type is tested before the number is read, so null or a value of another type gives light, as
// do 0 and 2.
ColorScheme schemeFromPortal(GVariant* value) {
    return value && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32) && g_variant_get_uint32(value) == 1
               ? ColorScheme::dark
               : ColorScheme::light;
}

std::unique_ptr<PortalColorScheme> PortalColorScheme::follow(GDBusConnection* bus, std::function<void()> changed) {
    GVariant* value = bus ? readPortalColorScheme(bus) : nullptr;
    if (!value) return nullptr;
    const ColorScheme scheme = schemeFromPortal(value);
    g_variant_unref(value);
    // Plain `new` is used because std::make_unique can't reach the private constructor.
    return std::unique_ptr<PortalColorScheme>(new PortalColorScheme(bus, scheme, std::move(changed)));
}

// Takes no reference on the bus, so the connection must outlive this object. The namespace is
// passed as the match on the signal's first argument, which keeps other settings' changes from
// arriving.
PortalColorScheme::PortalColorScheme(GDBusConnection* bus, ColorScheme scheme, std::function<void()> changed)
    : bus_(bus), scheme_(scheme), changed_(std::move(changed)) {
    subscription_ = g_dbus_connection_signal_subscribe(bus_, portalName, settingsInterface, "SettingChanged",
                                                       portalPath, appearanceNamespace, G_DBUS_SIGNAL_FLAGS_NONE,
                                                       &PortalColorScheme::settingChanged, this, nullptr);
}

// Ends the signals before the members go, as the subscription holds a bare pointer to this object.
PortalColorScheme::~PortalColorScheme() { g_dbus_connection_signal_unsubscribe(bus_, subscription_); }

void PortalColorScheme::settingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                       GVariant* parameters, gpointer self) {
    const gchar* settingNamespace = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    // The two strings are borrowed from `parameters`, but `value` is a new reference, released at
    // the end whether or not the key matched.
    g_variant_get(parameters, "(&s&sv)", &settingNamespace, &key, &value);
    if (std::string_view(settingNamespace) == appearanceNamespace && std::string_view(key) == colorSchemeKey) {
        auto* portal = static_cast<PortalColorScheme*>(self);
        const ColorScheme scheme = schemeFromPortal(value);
        // Different numbers can mean the same scheme: a change from 0 to 2 stays light and calls
        // nobody.
        if (scheme != portal->scheme_) {
            // Stored before the callback runs, so that scheme() already gives the new value inside
            // it.
            portal->scheme_ = scheme;
            portal->changed_();
        }
    }
    g_variant_unref(value);
}

}  // namespace kelda
