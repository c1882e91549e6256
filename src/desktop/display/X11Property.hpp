#pragma once

#include <gtk/gtk.h>

#include <vector>

namespace kelda {

/// The 32-bit items of `window`'s property `name` when it holds items of `type` (an X atom, such as
/// XA_WINDOW or XA_ATOM); empty where it has none, has another type or the window is gone.
std::vector<unsigned long> x11ListProperty(GdkDisplay* display, unsigned long window, const char* name,
                                           unsigned long type);

}  // namespace kelda
