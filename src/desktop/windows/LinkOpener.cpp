#include "desktop/windows/LinkOpener.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include "desktop/base/Diagnostics.hpp"
#include "desktop/base/QuotedText.hpp"
#include "utility/glib/GlibHandles.hpp"

namespace kelda {

namespace {

void complain(const std::string& url, const std::string& why) {
    processDiagnostics().tell("cannot open " + quotedText(url) + ": " + why);
}

/// Each launched handler is watched until it ends, so that one that fails is reported, and reaped.
void watchHandler(GDesktopAppInfo*, GPid pid, gpointer data) {
    g_child_watch_add(
        pid,
        [](GPid child, gint status, gpointer url) {
            ErrorHolder error;
            if (!g_spawn_check_wait_status(status, error.out())) {
                complain(*static_cast<std::string*>(url), error.message());
            }
            g_spawn_close_pid(child);
            delete static_cast<std::string*>(url);
        },
        new std::string(*static_cast<const std::string*>(data)));
}

}  // namespace

void openLink(const std::string& url) {
    const GlibText scheme(g_uri_parse_scheme(url.c_str()));
    if (!scheme) {
        complain(url, "it is not a URL");
        return;
    }
    GObjectPointer<GAppInfo> handler(g_app_info_get_default_for_uri_scheme(scheme.get()));
    if (!handler) {
        complain(url, "no application handles " + quotedText(scheme.get()) + ": links");
        return;
    }
    GList uris{const_cast<char*>(url.c_str()), nullptr, nullptr};
    // The display's launch context tells the handler where to show itself and starts its busy cursor.
    GdkDisplay* display = gdk_display_get_default();
    GObjectPointer<GAppLaunchContext> context(display ? G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display))
                                                      : g_app_launch_context_new());
    ErrorHolder error;
    gboolean launched = FALSE;
    if (G_IS_DESKTOP_APP_INFO(handler.get())) {
        launched = g_desktop_app_info_launch_uris_as_manager(
            G_DESKTOP_APP_INFO(handler.get()), &uris, context.get(),
            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr, &watchHandler,
            const_cast<std::string*>(&url), error.out());
    } else {
        launched = g_app_info_launch_uris(handler.get(), &uris, context.get(), error.out());
    }
    if (!launched) complain(url, error ? error.message() : "the application did not start");
}

}  // namespace kelda
