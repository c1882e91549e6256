#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include "desktop/Placement.hpp"
#include "desktop/VerboseLog.hpp"
#include "render/TileRenderer.hpp"
#include "timeline/GlanceEntry.hpp"

namespace kelda {

/// What a widget window shows: an entry of the widget's timeline, or the placeholder until one came.
enum class EntryRole { timeline, placeholder };

/// One placed widget's window on the desktop: undecorated, below other windows, on every
/// workspace, drawn by the tile painter at the monitor's scale. A click opens the link under it,
/// else the widget's own URL.
class WidgetWindow {
public:
    WidgetWindow(GtkApplication* application, const Placement& placement, const TileRenderer& renderer,
                 const VerboseLog& log);
    ~WidgetWindow();
    WidgetWindow(const WidgetWindow&) = delete;
    WidgetWindow& operator=(const WidgetWindow&) = delete;

    /// Shows `entry` in `scheme`, presenting the window with its first content.
    void show(std::shared_ptr<const GlanceEntry> entry, EntryRole role);
    void setScheme(ColorScheme scheme);

    /// `<suffix>-<family>`, as the window's role: "todos-medium".
    const std::string& role() const { return role_; }

private:
    /// Builds the face afresh and draws it again where it changed.
    void update();
    /// Draws the tile again, at the window's scale.
    void redraw();
    /// The tile for the window's current scale, drawn when missing.
    const RenderedTile& tile();
    void placeOnDesktop();
    void shapeToTile();
    std::optional<std::string> urlAt(double x, double y, bool linksOnly);

    static gboolean draw(GtkWidget*, cairo_t* context, gpointer self);
    static gboolean pressed(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean released(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean moved(GtkWidget*, GdkEventMotion* event, gpointer self);
    static void scaleChanged(GObject*, GParamSpec*, gpointer self);
    static void compositingChanged(GdkScreen*, gpointer self);
    static void monitorsChanged(GdkScreen*, gpointer self);

    Placement placement_;
    const TileRenderer* renderer_;
    const VerboseLog* log_;
    std::string role_;
    GtkWidget* window_;
    ColorScheme scheme_ = ColorScheme::light;
    std::shared_ptr<const GlanceEntry> entry_;
    EntryRole entryRole_ = EntryRole::timeline;
    /// The face on show and how its texts are drawn.
    std::optional<View> face_;
    TextStyle faceStyle_ = TextStyle::shown;
    std::optional<RenderedTile> tile_;
    int tileScale_ = 0;
    bool pressedInside_ = false;
    bool pointingAtLink_ = false;
};

}  // namespace kelda
