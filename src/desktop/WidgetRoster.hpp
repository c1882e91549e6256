#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/base/Diagnostics.hpp"
#include "desktop/base/MainLoopQueue.hpp"
#include "desktop/display/WidgetSurface.hpp"
#include "desktop/placement/Placement.hpp"
#include "desktop/placement/ReadingOrder.hpp"
#include "desktop/scheduling/TimelineLoader.hpp"
#include "desktop/scheduling/WallClockAlarm.hpp"
#include "desktop/windows/SharedTiles.hpp"
#include "platform/Clock.hpp"
#include "render/TileRenderer.hpp"
#include "utility/glib/GlibHandles.hpp"

namespace kelda {

/// The widgets on the desktop, each a window fed by its timeline, and the one way a snapshot takes
/// to the screen: read by the loader off the main thread, handed to the widgets' timelines, shown
/// in their windows, with the placeholder meanwhile where the first read takes long.
class WidgetRoster {
public:
    /// What the widgets ask of the host, each about its placement as host.ini has it.
    struct Edits {
        /// Stand as `placement` says: dropped elsewhere, or in another family.
        std::function<void(const Placement& placement)> changed;
        std::function<void(const Placement& placement)> removed;
        /// Open the gallery.
        std::function<void()> editWidgets;
    };

    /// `config` names host.ini in what is told of the placements left off.
    WidgetRoster(GtkApplication* application, std::filesystem::path config, const Clock& providerClock,
                 const Diagnostics& diagnostics, Edits edits);
    ~WidgetRoster();
    WidgetRoster(const WidgetRoster&) = delete;
    WidgetRoster& operator=(const WidgetRoster&) = delete;

    /// Brings the desktop to `placements`, in their order, as many as it holds: a widget placed as
    /// before keeps its window and timeline and moves if need be; the others come and go.
    void arrange(const std::vector<Placement>& placements);

    void reloadAll();
    /// Maps again the windows another program unmapped.
    void showAgain();
    /// Whether a widget of `kind` (whole or suffix) is on the desktop.
    bool places(std::string_view kind) const;
    /// Reloads the widgets of `kind` (whole or suffix).
    void reload(std::string_view kind);
    /// Gives the keyboard, opening nothing, to a widget of `kind` (whole or suffix; any when empty):
    /// the first in reading order, or the one after the widget that has it or was last given it.
    /// False when no widget of that kind is on the desktop.
    bool focus(std::string_view kind);

    void setScheme(ColorScheme scheme);
    /// Lets the widgets be moved, resized and removed, while the gallery is open.
    void setArranging(bool arranging);

    const GlanceProvider& provider() const { return provider_; }
    const TileRenderer& renderer() const { return renderer_; }
    TimelineLoader& loader() { return loader_; }

private:
    struct PlacedWidget;

    std::unique_ptr<PlacedWidget> place(const Placement& placement);
    PlacedWidget* find(std::size_t id) const;
    /// Hands the keyboard from widget `id` to the next widget in reading order, or the one before.
    void passKeyboard(std::size_t id, FocusDirection direction);
    /// Gives `widget` the keyboard, taking it from whichever other widget has it.
    void giveKeyboard(PlacedWidget& widget);
    /// Hands `timeline`, loaded for widget `id` with `ticket`, to that widget's timeline.
    void deliver(std::size_t id, std::uint64_t ticket, TimelineLoader::SharedTimeline timeline);
    static gboolean showPlaceholders(gpointer self);

    GtkApplication* application_;
    std::filesystem::path config_;
    const Clock* providerClock_;
    const Diagnostics* diagnostics_;
    Edits edits_;
    GlanceProvider provider_;
    TileRenderer renderer_;
    /// The faces the windows show, drawn once for all the windows showing each; before the widgets.
    SharedTiles tiles_{renderer_};
    /// How every widget window stands on this display, chosen once.
    std::unique_ptr<const WidgetSurface> surface_;
    ColorScheme scheme_ = ColorScheme::light;
    bool arranging_ = false;
    AlarmClock alarmClock_;
    std::vector<std::unique_ptr<PlacedWidget>> widgets_;
    std::size_t nextWidgetId_ = 0;
    /// The widget last given the keyboard, whose successor the next focus request goes to.
    std::optional<std::size_t> lastFocused_;
    /// Why the desktop leaves some of host.ini's widgets off, as last said.
    std::optional<std::string> leftOff_;
    SourceId placeholderTimer_;
    /// Requests that take a window away wait here until its menu is done with it.
    MainLoopQueue later_{G_PRIORITY_DEFAULT_IDLE};
    // Last, so that it stops before anything it delivers to goes.
    TimelineLoader loader_;
};

}  // namespace kelda
