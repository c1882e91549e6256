#pragma once

#include <gdk/gdk.h>

#include <unordered_map>

#include "utility/glib/GlibHandles.hpp"

namespace kelda {

/// Keeps the host's desktop-kind windows over a desktop shell's icon window, a full-screen window
/// of the same kind, which window managers stack in the same layer as the widgets and raise when
/// it is clicked, when it maps and when they start. Whenever the window manager's stacking puts
/// such a window over a widget, the widgets are raised to the top of the desktop's layer, in their
/// order, as a pager asks for it; the layers stay, so they stay below every application window.
/// Does nothing off X11.
class DesktopStacking {
public:
    explicit DesktopStacking(GdkDisplay* display);
    ~DesktopStacking();
    DesktopStacking(const DesktopStacking&) = delete;
    DesktopStacking& operator=(const DesktopStacking&) = delete;

private:
    static GdkFilterReturn rootEvent(GdkXEvent* event, GdkEvent*, gpointer self);
    static gboolean restackNow(gpointer self);
    /// Raises the widgets over the desktop-kind windows not the host's, where one stands over any.
    void restack();
    /// Whether `window`, not one of the host's, is of the desktop's kind; asked once per window.
    bool desktopKind(unsigned long window);

    GdkDisplay* display_ = nullptr;
    GdkWindow* root_ = nullptr;
    SourceId pending_;
    /// Whether each window of the last stacking seen is of the desktop's kind.
    std::unordered_map<unsigned long, bool> kinds_;
};

}  // namespace kelda
