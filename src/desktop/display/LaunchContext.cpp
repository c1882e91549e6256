/*
 * Picks the launch context by whether a default display is open.
 */
#include "desktop/display/LaunchContext.hpp"

#include <gdk/gdk.h>

namespace kelda {

GObjectPointer<GAppLaunchContext> displayLaunchContext() {
    GdkDisplay* display = gdk_display_get_default();
    // Either call returns a reference the caller owns.
    return GObjectPointer<GAppLaunchContext>(display ? G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display))
                                                     : g_app_launch_context_new());
}

}  // namespace kelda
