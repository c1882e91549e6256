#pragma once

#include "desktop/display/PointerTravel.hpp"
#include "desktop/display/WidgetSurface.hpp"

namespace kelda {

/// A widget window as a layer-shell surface on the bottom layer, placed by its anchors and margins
/// on the output it names (the first when it names none, never the focused one), where it stays
/// while dragged. Placed again as outputs come and go, it follows them: moving it to another output
/// makes it anew there. A drag follows the pointer's own travel. It takes the keyboard by asking for
/// it exclusively until it lets it go, when the compositor gives it back to the window that had it.
class LayerSurface : public WidgetSurface {
public:
    explicit LayerSurface(GdkDisplay* display) : travel_(display) {}
    void prepare(GtkWindow* window) const override;
    void place(GtkWindow* window, const Placement& placement) const override;
    bool placedByCompositor() const override { return false; }
    Point origin(GtkWindow* window, const Placement& placement) const override;
    Point pointerOnDesktop(GtkWindow* window, const Placement& placement, Point inWindow, Point onScreen,
                           std::uint32_t time, PointerMoment moment) const override;
    GdkMonitor* monitorForDrag(GtkWindow* window, const Placement& placement, Rect frame) const override;
    void takeKeyboard(GtkWindow* window) const override;
    void releaseKeyboard(GtkWindow* window, bool giveBack) const override;

private:
    /// Read as the pointer's events come, however the surface is asked about them.
    mutable PointerTravel travel_;
    /// Where the last press was on the desktop, and the pointer's travel then.
    mutable Point pressed_{};
    mutable std::optional<Point> travelAtPress_;
};

}  // namespace kelda
