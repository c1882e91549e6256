#pragma once

#include <gtk/gtk.h>

#include <optional>

// Moving the keyboard between windows under an X11 window manager, as a pager or a window switcher
// does: what the window manager says is active, and asking it to activate a window.

namespace kelda {

/// An X11 window by its id, whoever made it.
using X11WindowId = unsigned long;

/// The window the window manager says is active (_NET_ACTIVE_WINDOW); none without one.
std::optional<X11WindowId> activeX11Window(GdkDisplay* display);

/// Asks the window manager to activate `window` and give it the keyboard, as a pager asks on the
/// user's behalf, so that no focus-stealing prevention refuses it; without a window manager that
/// activates windows, gives it the keyboard directly. Nothing happens when the window is gone.
/// `asking` is a window of this program's, through which the server's time is read.
void activateX11Window(GdkWindow* asking, X11WindowId window);

}  // namespace kelda
