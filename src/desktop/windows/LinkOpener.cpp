#include "desktop/windows/LinkOpener.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <iostream>

#include "desktop/base/QuotedText.hpp"
#include "desktop/base/GlibHandles.hpp"

namespace kelda {

namespace {

void complain(const std::string& url, const std::string& why) {
    std::cerr << "kelda-widgets: cannot open " << quotedText(url) << ": " << why << "\n";
}

/// Each launched handler is watched until it ends, so that one that fails is reported, and reaped.
void watchHandler(GDesktopAppInfo*, GPid pid, gpointer data) {
    g_child_watch_add(
        pid,
        [](GPid child, gint status, gpointer url) {
            GError* error = nullptr;
            if (!g_spawn_check_wait_status(status, &error)) {
                complain(*static_cast<std::string*>(url), error->message);
                g_error_free(error);
            }
            g_spawn_close_pid(child);
            delete static_cast<std::string*>(url);
        },
        new std::string(*static_cast<const std::string*>(data)));
}

}  // namespace

void openLink(const std::string& url) {
    char* scheme = g_uri_parse_scheme(url.c_str());
    if (!scheme) {
        complain(url, "it is not a URL");
        return;
    }
    GObjectPointer<GAppInfo> handler(g_app_info_get_default_for_uri_scheme(scheme));
    const std::string schemeName = scheme;
    g_free(scheme);
    if (!handler) {
        complain(url, "no application handles " + quotedText(schemeName) + ": links");
        return;
    }
    GList uris{const_cast<char*>(url.c_str()), nullptr, nullptr};
    // The display's launch context tells the handler where to show itself and starts its busy cursor.
    GdkDisplay* display = gdk_display_get_default();
    GObjectPointer<GAppLaunchContext> context(display ? G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display))
                                                      : g_app_launch_context_new());
    GError* error = nullptr;
    gboolean launched = FALSE;
    if (G_IS_DESKTOP_APP_INFO(handler.get())) {
        launched = g_desktop_app_info_launch_uris_as_manager(
            G_DESKTOP_APP_INFO(handler.get()), &uris, context.get(),
            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr, &watchHandler,
            const_cast<std::string*>(&url), &error);
    } else {
        launched = g_app_info_launch_uris(handler.get(), &uris, context.get(), &error);
    }
    if (!launched) {
        complain(url, error ? error->message : "the application did not start");
        if (error) g_error_free(error);
    }
}

}  // namespace kelda
