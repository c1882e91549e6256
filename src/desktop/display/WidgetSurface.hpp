#pragma once

#include <gtk/gtk.h>

#include <cstdint>

#include "desktop/placement/Placement.hpp"
#include "render/Geometry.hpp"

namespace kelda {

/// Which pointer event a surface is asked about: the press that may start a drag, or a motion.
enum class PointerMoment { press, motion };

/// How a widget window is made to stand on the desktop, which depends on what the display offers.
/// One is chosen from the display at the start, for every widget window, by widgetSurfaceFor. What
/// is not overridden suits an ordinary window, which stands where the window manager keeps it.
class WidgetSurface {
public:
    virtual ~WidgetSurface() = default;

    /// Readies a new window, not yet shown, to stand on the desktop as a widget.
    virtual void prepare(GtkWindow* window) const = 0;
    /// Puts the window where `placement` says.
    virtual void place(GtkWindow* window, const Placement& placement) const = 0;
    /// Whether the compositor alone decides where the window stands: placing it does nothing, so it
    /// is not placed again as monitors come and go, and a drag moves nothing worth keeping.
    virtual bool placedByCompositor() const = 0;
    /// Where the window's top-left corner stands on the desktop.
    virtual Point origin(GtkWindow* window, const Placement& placement) const;
    /// Where the pointer event `moment` at `inWindow` in the window, `onScreen` on the screen, at
    /// `time`, is on the desktop, as far as a drag from the last press goes, which takes only the
    /// difference between two of them.
    virtual Point pointerOnDesktop(GtkWindow* window, const Placement& placement, Point inWindow, Point onScreen,
                                   std::uint32_t time, PointerMoment moment) const;
    /// The monitor the window goes to when dragged to `frame`; null when there is none.
    virtual GdkMonitor* monitorForDrag(GtkWindow* window, const Placement& placement, Rect frame) const;
    /// Lets clicks reach the window only inside `outline`, the tile's shape, and clips the window
    /// to it where its corners would otherwise show.
    virtual void shape(GtkWidget* window, cairo_region_t* outline) const;
    /// Gives the window the keyboard, as a keyboard user asks, without a click.
    virtual void takeKeyboard(GtkWindow* window) const;
    /// Lets the keyboard go from the window, which it left or is asked to leave; with `giveBack`,
    /// back to where it was before the window took it, where the display tells that.
    virtual void releaseKeyboard(GtkWindow* window, bool giveBack) const;
};

}  // namespace kelda
