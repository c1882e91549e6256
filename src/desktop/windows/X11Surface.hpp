#pragma once

#include "desktop/windows/DesktopStacking.hpp"
#include "desktop/windows/WidgetSurface.hpp"

namespace kelda {

/// A widget window under an X11 window manager: kept below other windows, on every workspace, out
/// of the taskbar and the pager, over a desktop shell's icon window, moved to where its placement
/// says, and cut to the tile's shape, so that its corners show the desktop under any compositor.
class X11Surface : public WidgetSurface {
public:
    explicit X11Surface(GdkDisplay* display) : stacking_(display) {}
    void prepare(GtkWindow* window) const override;
    void place(GtkWindow* window, const Placement& placement) const override;
    bool placedByCompositor() const override { return false; }
    void shape(GtkWidget* window, cairo_region_t* outline) const override;

private:
    DesktopStacking stacking_;
};

}  // namespace kelda
