#include "desktop/WidgetRoster.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "desktop/display/DisplayBackend.hpp"
#include "desktop/placement/Arrangement.hpp"
#include "desktop/scheduling/WidgetTimeline.hpp"
#include "desktop/windows/WidgetWindow.hpp"

namespace kelda {

namespace {

// A widget whose first timeline takes longer than this shows the placeholder meanwhile.
constexpr guint placeholderDelayMilliseconds = 100;

/// Whether `placement` places a widget of `kind`, whole or suffix.
bool ofKind(const Placement& placement, std::string_view kind) {
    return placement.widget->kind == kind || kindSuffix(placement.widget->kind) == kind;
}

}  // namespace

/// One widget on the desktop: its window, and the timeline that feeds it. Its id stays while it
/// is on the desktop, wherever it moves in the list.
struct WidgetRoster::PlacedWidget {
    PlacedWidget(std::size_t widgetId, GtkApplication* application, const WidgetSurface& surface,
                 const Placement& placed, SharedTiles& tiles, const Diagnostics& diagnostics,
                 const Clock& providerClock, AlarmClock& alarmClock, WidgetTimeline::Request request,
                 WidgetRequests requests)
        : id(widgetId),
          window(application, surface, placed, tiles, diagnostics, std::move(requests)),
          alarm(alarmClock, [this] { timeline.wake(); }),
          timeline(providerClock, systemClock(), alarm, std::move(request),
                   [this](std::shared_ptr<const GlanceEntry> entry) {
                       window.show(std::move(entry), EntryRole::timeline);
                   }) {}

    std::size_t id;
    WidgetWindow window;
    AlarmClock::Alarm alarm;
    WidgetTimeline timeline;
};

WidgetRoster::WidgetRoster(GtkApplication* application, std::filesystem::path config, const Clock& providerClock,
                           const Diagnostics& diagnostics, Edits edits)
    : application_(application),
      config_(std::move(config)),
      providerClock_(&providerClock),
      diagnostics_(&diagnostics),
      edits_(std::move(edits)),
      provider_(providerClock),
      surface_(widgetSurfaceFor(gdk_display_get_default())),
      loader_(provider_, [this](std::size_t id, std::uint64_t ticket, TimelineLoader::SharedTimeline timeline) {
          deliver(id, ticket, std::move(timeline));
      }, diagnostics) {}

WidgetRoster::~WidgetRoster() = default;

void WidgetRoster::arrange(const std::vector<Placement>& placements) {
    const std::optional<std::string> leftOff = leftOffDesktop(placements);
    if (leftOff && leftOff != leftOff_) diagnostics_->tell(config_.string() + ": " + *leftOff);
    leftOff_ = leftOff;
    // The widgets on the desktop by group, which names one placement.
    std::unordered_map<std::string, std::unique_ptr<PlacedWidget>*> shown;
    for (std::unique_ptr<PlacedWidget>& widget : widgets_) shown.emplace(widget->window.placement().group, &widget);
    std::vector<std::unique_ptr<PlacedWidget>> arranged;
    for (const Placement& placement : placedOnDesktop(placements)) {
        const auto found = shown.find(placement.group);
        std::unique_ptr<PlacedWidget>* kept = found == shown.end() ? nullptr : found->second;
        if (!kept || !*kept || (*kept)->window.placement().widget != placement.widget ||
            (*kept)->window.placement().family != placement.family) {
            arranged.push_back(place(placement));
            continue;
        }
        if ((*kept)->window.placement() != placement) (*kept)->window.setPlacement(placement);
        arranged.push_back(std::move(*kept));
    }
    widgets_ = std::move(arranged);
}

std::unique_ptr<WidgetRoster::PlacedWidget> WidgetRoster::place(const Placement& placement) {
    const std::size_t id = nextWidgetId_++;
    // Requests that take the window away wait until its menu is done with it.
    WidgetRequests requests{
        .move = [this](const Placement& dropped) { edits_.changed(dropped); },
        .resize =
            [this, id](WidgetFamily family) {
                later_.post([this, id, family] {
                    if (const PlacedWidget* widget = find(id)) {
                        Placement resized = widget->window.placement();
                        resized.family = family;
                        edits_.changed(resized);
                    }
                });
            },
        .remove =
            [this, id] {
                later_.post([this, id] {
                    if (const PlacedWidget* widget = find(id)) edits_.removed(widget->window.placement());
                });
            },
        .removable = [this] { return widgets_.size() > 1; },
        .editWidgets = [this] { edits_.editWidgets(); },
        .passKeyboard = [this, id](FocusDirection direction) { passKeyboard(id, direction); }};
    auto widget = std::make_unique<PlacedWidget>(
        id, application_, *surface_, placement, tiles_, *diagnostics_, *providerClock_, alarmClock_,
        [this, id](std::uint64_t ticket) { loader_.request(id, ticket); }, std::move(requests));
    widget->window.setScheme(scheme_);
    widget->window.setArranging(arranging_);
    widget->timeline.reload();
    if (!placeholderTimer_) {
        placeholderTimer_.reset(g_timeout_add(placeholderDelayMilliseconds, &WidgetRoster::showPlaceholders, this));
    }
    return widget;
}

WidgetRoster::PlacedWidget* WidgetRoster::find(std::size_t id) const {
    const auto found = std::ranges::find(widgets_, id, &PlacedWidget::id);
    return found == widgets_.end() ? nullptr : found->get();
}

void WidgetRoster::reloadAll() {
    for (const auto& widget : widgets_) widget->timeline.reload();
}

void WidgetRoster::showAgain() {
    for (const auto& widget : widgets_) widget->window.showAgain();
}

bool WidgetRoster::places(std::string_view kind) const {
    return std::ranges::any_of(widgets_, [&](const auto& widget) { return ofKind(widget->window.placement(), kind); });
}

void WidgetRoster::reload(std::string_view kind) {
    for (const auto& widget : widgets_) {
        if (ofKind(widget->window.placement(), kind)) widget->timeline.reload();
    }
}

bool WidgetRoster::focus(std::string_view kind) {
    std::vector<PlacedWidget*> candidates;
    std::vector<Rect> tiles;
    std::optional<std::size_t> current;
    for (const auto& widget : widgets_) {
        if (!kind.empty() && !ofKind(widget->window.placement(), kind)) continue;
        if (widget->window.hasKeyboard() || (!current && widget->id == lastFocused_)) current = candidates.size();
        candidates.push_back(widget.get());
        tiles.push_back(widget->window.frameOnDesktop());
    }
    const std::optional<std::size_t> next = nextInReadingOrder(tiles, current, FocusDirection::forward);
    if (!next) return false;
    giveKeyboard(*candidates[*next]);
    return true;
}

void WidgetRoster::passKeyboard(std::size_t id, FocusDirection direction) {
    std::vector<Rect> tiles;
    std::optional<std::size_t> current;
    for (const auto& widget : widgets_) {
        if (widget->id == id) current = tiles.size();
        tiles.push_back(widget->window.frameOnDesktop());
    }
    if (const std::optional<std::size_t> next = nextInReadingOrder(tiles, current, direction)) {
        giveKeyboard(*widgets_[*next]);
    }
}

void WidgetRoster::giveKeyboard(PlacedWidget& widget) {
    // A surface that holds the keyboard until it lets it go must let go first.
    for (const auto& other : widgets_) {
        if (other.get() != &widget && other->window.hasKeyboard()) other->window.releaseKeyboard();
    }
    lastFocused_ = widget.id;
    widget.window.takeKeyboard();
}

void WidgetRoster::setScheme(ColorScheme scheme) {
    scheme_ = scheme;
    for (const auto& widget : widgets_) widget->window.setScheme(scheme);
}

void WidgetRoster::setArranging(bool arranging) {
    arranging_ = arranging;
    for (const auto& widget : widgets_) widget->window.setArranging(arranging);
}

void WidgetRoster::deliver(std::size_t id, std::uint64_t ticket, TimelineLoader::SharedTimeline timeline) {
    PlacedWidget* widget = find(id);
    if (!widget) {
        loader_.release(std::move(timeline));  // taken off the desktop while it loaded
        return;
    }
    diagnostics_->line("load " + widget->window.role() + (timeline->entries.front().snapshot ? " snapshot" : " none"));
    loader_.release(widget->timeline.deliver(ticket, std::move(timeline)));
}

gboolean WidgetRoster::showPlaceholders(gpointer self) {
    auto* roster = static_cast<WidgetRoster*>(self);
    roster->placeholderTimer_.ended();
    const auto placeholder = std::make_shared<const GlanceEntry>(roster->provider_.placeholder({.isPreview = false}));
    for (const auto& widget : roster->widgets_) {
        if (!widget->timeline.hasTimeline()) widget->window.show(placeholder, EntryRole::placeholder);
    }
    return G_SOURCE_REMOVE;
}

}  // namespace kelda
