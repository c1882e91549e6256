#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/base/Diagnostics.hpp"
#include "desktop/display/WidgetSurface.hpp"
#include "desktop/placement/Placement.hpp"
#include "desktop/windows/AccessibleWidget.hpp"
#include "desktop/windows/LinkFocus.hpp"
#include "desktop/windows/SharedTiles.hpp"
#include "desktop/windows/WidgetMenu.hpp"
#include "render/TileRenderer.hpp"
#include "timeline/GlanceEntry.hpp"
#include "utility/glib/GlibHandles.hpp"

namespace kelda {

/// What a widget window shows: an entry of the widget's timeline, or the placeholder until one came.
enum class EntryRole { timeline, placeholder };

/// One placed widget's window on the desktop: undecorated, standing on the desktop as `surface`
/// makes it, drawn at the monitor's scale through the tiles it shares with the other windows. A click opens the link under it,
/// else the widget's own URL; the keyboard and assistive technology reach its links too, F6 and
/// Ctrl+Tab pass the keyboard on to the next widget and Escape gives it back. Dragged, it moves,
/// snapping into place; a right-click or the Menu key opens its menu.
class WidgetWindow {
public:
    /// `surface` and `tiles` must outlive the window.
    WidgetWindow(GtkApplication* application, const WidgetSurface& surface, const Placement& placement,
                 SharedTiles& tiles, const Diagnostics& log, WidgetRequests requests);
    ~WidgetWindow();
    WidgetWindow(const WidgetWindow&) = delete;
    WidgetWindow& operator=(const WidgetWindow&) = delete;

    /// Shows `entry` in `scheme`, presenting the window with its first content.
    void show(std::shared_ptr<const GlanceEntry> entry, EntryRole role);
    void setScheme(ColorScheme scheme);
    /// Maps the window again where another program unmapped it, once it has shown an entry.
    void showAgain();

    /// `<suffix>-<family>`, as the window's role: "todos-medium".
    const std::string& role() const { return role_; }

    /// Where the window stands, as host.ini places it; while it is dragged, where it is now.
    const Placement& placement() const { return placement_; }
    /// Moves the window to `placement`, which places the same widget in the same family.
    void setPlacement(const Placement& placement);
    /// While arranging, a click opens no link, so that the widgets can be picked up freely.
    void setArranging(bool arranging);

    /// Takes the keyboard without a click, as a keyboard user asks, with the focus on the first
    /// link once it comes; opens nothing.
    void takeKeyboard();
    /// Lets the keyboard go, as the next widget takes it.
    void releaseKeyboard();
    /// Whether the window has the keyboard.
    bool hasKeyboard() const;
    /// Where the window's tile stands on the desktop.
    Rect frameOnDesktop() const;

private:
    /// A primary button held down on the window, in points on the desktop, and whether it has
    /// become a drag.
    struct Press {
        Point pointer;
        Point origin;
        bool dragging = false;
    };

    /// Builds the face afresh and, where it changed, lays it out, tells assistive technology and
    /// draws it again.
    void update();
    /// Tells assistive technology and the keyboard focus what the laid-out face holds.
    void tellAssistiveTechnology();
    /// Drops the drawn tile, so that the next frame draws it afresh.
    void redraw();
    /// The tile drawn at the window's current scale, drawn when missing.
    cairo_surface_t* paintedTile();
    /// Draws the laid-out face at `scale` pixels per point.
    SurfaceHandle paint(int scale) const;
    /// Puts the window where its placement says.
    void moveToPlacement();
    /// Where the window's top-left corner stands on the desktop.
    Point origin() const;
    /// Where the pointer event `moment` at (`x`, `y`) in the window, (`rootX`, `rootY`) on the
    /// screen, at `time`, is on the desktop, as the surface counts it.
    Point pointerOnDesktop(double x, double y, double rootX, double rootY, std::uint32_t time,
                           PointerMoment moment) const;
    /// Follows the pointer of a press with the window, once it has gone past the drag threshold.
    void dragTo(Point pointer);
    /// Shows the named cursor over the window; the default one for null.
    void setCursor(const char* name);
    void shapeToTile();
    /// The URL under (`x`, `y`), read off the laid-out face: with `linksOnly`, only a link's.
    std::optional<std::string> urlAt(double x, double y, bool linksOnly) const;

    gboolean draw(cairo_t* context);
    gboolean pressed(GdkEventButton* event);
    gboolean released(GdkEventButton* event);
    gboolean moved(GdkEventMotion* event);
    gboolean menuKey();
    gboolean keyPressed(GdkEventKey* event);
    gboolean focusArrived(GdkEventFocus* event);
    static gboolean focusFirstLink(gpointer self);
    gboolean focusLeft(GdkEventFocus* event);
    gboolean closeAsked(GdkEvent*);
    void scaleChanged(GParamSpec*);
    void monitorsChanged();

    const WidgetSurface* surface_;
    Placement placement_;
    SharedTiles* tiles_;
    const Diagnostics* log_;
    std::string role_;
    GtkWidget* window_;
    AccessibleWidget access_;
    LinkFocus focus_;
    WidgetRequests requests_;
    WidgetMenu menu_;
    ColorScheme scheme_ = ColorScheme::light;
    std::shared_ptr<const GlanceEntry> entry_;
    EntryRole entryRole_ = EntryRole::timeline;
    /// The face on show, laid out, and how its texts are drawn.
    std::shared_ptr<const LaidOutFace> face_;
    TextStyle faceStyle_ = TextStyle::shown;
    /// The face drawn at `paintedScale_`; none until the next frame needs it.
    SurfaceHandle painted_;
    int paintedScale_ = 0;
    std::optional<Press> press_;
    bool arranging_ = false;
    bool pointingAtLink_ = false;
    /// Whether the keyboard was asked for without a click, and has not come yet.
    bool keyboardAsked_ = false;
    /// Puts the focus on the first link once the window's coming to the keyboard is told.
    SourceId focusFirstLater_;
    /// Last, so that no handler outlives what it reaches.
    std::vector<SignalConnection> connections_;
};

}  // namespace kelda
