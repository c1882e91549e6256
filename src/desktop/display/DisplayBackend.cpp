#include "desktop/display/DisplayBackend.hpp"

#include <gdk/gdkwayland.h>
#include <gio/gio.h>
#include <glib.h>
#include <wayland-client.h>

#include <cstring>
#include <optional>

#include "desktop/base/QuotedText.hpp"
#include "desktop/display/LayerSurface.hpp"
#include "desktop/display/PlainSurface.hpp"
#include "desktop/display/WaylandGlobals.hpp"
#include "desktop/display/X11Surface.hpp"
#include "utility/glib/GlibHandles.hpp"

namespace kelda {

namespace {

void noteGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0) *static_cast<bool*>(data) = true;
}

/// Whether the compositor at WAYLAND_DISPLAY offers layer-shell; empty when there is none to ask.
std::optional<bool> compositorOffersLayerShell() {
    if (!g_getenv("WAYLAND_DISPLAY")) return std::nullopt;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return std::nullopt;
    const std::optional<bool> offered = offersLayerShell(display);
    wl_display_disconnect(display);
    return offered;
}

std::string named(const char* variable) { return quotedText(g_getenv(variable)); }

/// Calls `method` of mutter's `interface` at `path` on the session bus; null when nothing answers.
VariantPointer askMutter(GDBusConnection* bus, const char* name, const char* path, const char* interface,
                         const char* method, GVariant* arguments, const GVariantType* replyType) {
    return VariantPointer(g_dbus_connection_call_sync(bus, name, path, interface, method, arguments, replyType,
                                                      G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000, nullptr, nullptr));
}

/// The scale mutter asks of X11 windows on its Xwayland where that draws them at the monitors' own
/// pixels (GNOME's native Xwayland scaling, or its older physical layout); nothing elsewhere.
/// GNOME's settings daemon passes it on to GTK where it runs; mutter alone does not.
std::optional<int> gnomeX11Scale() {
    ErrorHolder error;
    const GObjectPointer<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!bus) return std::nullopt;
    std::optional<int> factor;
    // GNOME 47 and later.
    if (const VariantPointer reply = askMutter(bus.get(), "org.gnome.Mutter.X11", "/org/gnome/Mutter/X11",
                                               "org.freedesktop.DBus.Properties", "Get",
                                               g_variant_new("(ss)", "org.gnome.Mutter.X11", "UiScalingFactor"),
                                               G_VARIANT_TYPE("(v)"))) {
        const VariantPointer value(g_variant_get_child_value(reply.get(), 0));
        const VariantPointer scale(g_variant_get_variant(value.get()));
        if (g_variant_is_of_type(scale.get(), G_VARIANT_TYPE_INT32)) factor = g_variant_get_int32(scale.get());
    } else if (const VariantPointer state =
                   askMutter(bus.get(), "org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                             "org.gnome.Mutter.DisplayConfig", "GetCurrentState", nullptr, nullptr)) {
        // Earlier, among the display configuration's properties, the last member of its state.
        const VariantPointer properties(g_variant_get_child_value(state.get(), g_variant_n_children(state.get()) - 1));
        int scale = 0;
        if (g_variant_is_of_type(properties.get(), G_VARIANT_TYPE_VARDICT) &&
            g_variant_lookup(properties.get(), "legacy-ui-scaling-factor", "i", &scale)) {
            factor = scale;
        }
    }
    if (factor && *factor >= 1 && *factor <= 8) return factor;
    return std::nullopt;
}

}  // namespace

std::optional<bool> offersLayerShell(wl_display* display) {
    bool offered = false;
    if (!announceGlobals(display, &noteGlobal, &offered)) return std::nullopt;
    return offered;
}

DisplayBackend chooseDisplayBackend() {
    if (g_getenv("GDK_BACKEND")) return DisplayBackend::toolkit;
    const std::optional<bool> layerShell = compositorOffersLayerShell();
    if (!layerShell || *layerShell) return DisplayBackend::toolkit;
    if (!g_getenv("DISPLAY")) return DisplayBackend::unplaced;
    // Under X11 a window manager keeps the widgets where they are put; this compositor would not.
    g_setenv("GDK_BACKEND", "x11", TRUE);
    // So that the widgets keep their size in points where X11 windows get the monitors' pixels.
    if (!g_getenv("GDK_SCALE")) {
        if (const std::optional<int> scale = gnomeX11Scale(); scale && *scale > 1) {
            g_setenv("GDK_SCALE", std::to_string(*scale).c_str(), TRUE);
        }
    }
    return DisplayBackend::xwayland;
}

void reportDisplayBackend(DisplayBackend backend, bool verbose, const Diagnostics& diagnostics) {
    if (backend == DisplayBackend::xwayland && verbose) {
        diagnostics.tell("the compositor offers no layer-shell; the widgets stand on X11 display " + named("DISPLAY") +
                         " through Xwayland");
    } else if (backend == DisplayBackend::unplaced) {
        diagnostics.tell("the compositor offers no layer-shell and there is no X11 display; the widgets stand where "
                         "the compositor puts them and cannot be placed");
    }
}

std::string displayFailure() {
    const char* wayland = g_getenv("WAYLAND_DISPLAY");
    const char* x11 = g_getenv("DISPLAY");
    const std::string chosen = g_getenv("GDK_BACKEND") ? g_getenv("GDK_BACKEND") : "";
    // The toolkit tries Wayland first, then X11, unless GDK_BACKEND names one.
    if (chosen == "x11" || (chosen.empty() && !wayland && x11)) {
        return x11 ? "cannot open the X11 display " + named("DISPLAY") : "cannot open the X11 display (DISPLAY is not set)";
    }
    if (chosen == "wayland" || (chosen.empty() && wayland && !x11)) {
        return wayland ? "cannot open the Wayland display " + named("WAYLAND_DISPLAY")
                       : "cannot open the Wayland display (WAYLAND_DISPLAY is not set)";
    }
    if (chosen.empty() && wayland && x11) {
        return "cannot open the Wayland display " + named("WAYLAND_DISPLAY") + " nor the X11 display " +
               named("DISPLAY");
    }
    if (chosen.empty()) return "cannot open the display (neither WAYLAND_DISPLAY nor DISPLAY is set)";
    return "cannot open the display with GDK_BACKEND " + named("GDK_BACKEND");
}

std::unique_ptr<const WidgetSurface> widgetSurfaceFor(GdkDisplay* display) {
    if (!GDK_IS_WAYLAND_DISPLAY(display)) return std::make_unique<X11Surface>(display);
    if (offersLayerShell(gdk_wayland_display_get_wl_display(display)).value_or(false)) {
        return std::make_unique<LayerSurface>(display);
    }
    return std::make_unique<PlainSurface>();
}

}  // namespace kelda
