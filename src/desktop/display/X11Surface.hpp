#pragma once

#include <optional>

#include "desktop/display/DesktopStacking.hpp"
#include "desktop/display/WidgetSurface.hpp"
#include "desktop/display/X11Activation.hpp"
#include "desktop/display/X11ConnectionLoss.hpp"

namespace kelda {

/// A widget window under an X11 window manager: kept below other windows, on every workspace, out
/// of the taskbar and the pager, over a desktop shell's icon window, moved to where its placement
/// says, and cut to the tile's shape, so that its corners show the desktop under any compositor. It
/// takes the keyboard as a pager gives it, and gives it back to the window it came from. While it
/// lives, a broken connection to the X server ends the host with a line naming the display.
class X11Surface : public WidgetSurface {
public:
    explicit X11Surface(GdkDisplay* display) : stacking_(display), connectionLoss_(display) {}
    void prepare(GtkWindow* window) const override;
    void place(GtkWindow* window, const Placement& placement) const override;
    bool placedByCompositor() const override { return false; }
    void shape(GtkWidget* window, cairo_region_t* outline) const override;
    void takeKeyboard(GtkWindow* window) const override;
    void releaseKeyboard(GtkWindow* window, bool giveBack) const override;

private:
    DesktopStacking stacking_;
    X11ConnectionLoss connectionLoss_;
    /// The window that had the keyboard before a widget took it, to give it back to.
    mutable std::optional<X11WindowId> keyboardCameFrom_;
};

}  // namespace kelda
