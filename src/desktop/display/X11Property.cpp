/*
 * Copies a window's list property out of Xlib's buffer into a vector and frees that buffer, so a
 * failed or mismatched read reaches callers such as activeX11Window as an empty list.
 */
#include "desktop/display/X11Property.hpp"

#include <gdk/gdkx.h>
// After GTK's headers, whose names the X headers' macros (None, Status) would otherwise rename.
#include <X11/Xlib.h>

namespace kelda {

std::vector<unsigned long> x11ListProperty(GdkDisplay* display, unsigned long window, const char* name,
                                           unsigned long type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    gdk_x11_display_error_trap_push(display);
    const int status =
        XGetWindowProperty(GDK_DISPLAY_XDISPLAY(display), window, gdk_x11_get_xatom_by_name_for_display(display, name),
                           0, 65536, False, type, &actualType, &format, &count, &after, &data);
    gdk_x11_display_error_trap_pop_ignored(display);
    // Xlib hands over format-32 items as longs, 8 bytes each on 64-bit Linux, so the cast below
    // fits no other format.
    if (status == Success && data && format == 32 && actualType == type) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        values.assign(items, items + count);
    }
    if (data) XFree(data);
    return values;
}

}  // namespace kelda
