/*
 * Finds the default application for a URL's scheme and launches it with the URL as its argument.
 * Failures before or during the launch are reported at once; a desktop application's process is
 * also watched, so a bad exit is reported later from the main loop.
 */
#include "desktop/session/LinkOpener.hpp"

#include <gio/gdesktopappinfo.h>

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
    // The callback gets its own copy of the URL, since the caller's string may be gone when the
    // process ends, and deletes it after its one run.
    g_child_watch_add(
        pid,
        [](GPid child, gint status, gpointer url) {
            ErrorHolder error;
            // A non-zero exit code or death by a signal counts as failure.
            if (!g_spawn_check_wait_status(status, error.out())) {
                complain(*static_cast<std::string*>(url), error.message());
            }
            g_spawn_close_pid(child);
            delete static_cast<std::string*>(url);
        },
        new std::string(*static_cast<const std::string*>(data)));
}

}  // namespace

void openLink(const std::string& url, GAppLaunchContext* context) {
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
    // A one-item list on the stack is enough, as the launch only reads it.
    GList uris{const_cast<char*>(url.c_str()), nullptr, nullptr};
    ErrorHolder error;
    gboolean launched = FALSE;
    // Only this launch call reports process ids. DO_NOT_REAP_CHILD is needed for the child watch,
    // which must collect the exit status itself.
    if (G_IS_DESKTOP_APP_INFO(handler.get())) {
        launched = g_desktop_app_info_launch_uris_as_manager(
            G_DESKTOP_APP_INFO(handler.get()), &uris, context,
            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr, &watchHandler,
            const_cast<std::string*>(&url), error.out());
    } else {
        launched = g_app_info_launch_uris(handler.get(), &uris, context, error.out());
    }
    if (!launched) complain(url, error ? error.message() : "the application did not start");
}

}  // namespace kelda
