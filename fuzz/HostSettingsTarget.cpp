#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "desktop/placement/Placement.hpp"
#include "desktop/placement/PlacementFile.hpp"
#include "fuzz/FuzzInvariant.hpp"
#include "fuzz/FuzzTargets.hpp"
#include "widgets/KELDAWidgets.hpp"

namespace kelda {

namespace {

const std::filesystem::path settingsPath = "host.ini";

/// What the desktop does to the placements: a drag, a resize, a removal and an addition, each
/// alone, as each is saved at once.
std::vector<std::vector<Placement>> desktopEdits(const std::vector<Placement>& placed,
                                                 const std::vector<GlanceConfiguration>& widgets) {
    std::vector<std::vector<Placement>> edits;
    if (!placed.empty()) {
        std::vector<Placement> moved = placed;
        moved.front().anchor = Anchor::bottomRight;
        moved.front().x = 12.5;
        moved.front().y = 3;
        moved.front().monitors.clear();
        edits.push_back(std::move(moved));

        std::vector<Placement> resized = placed;
        resized.front().family = resized.front().widget->supportedFamilies.back();
        edits.push_back(std::move(resized));
    }
    // The last widget cannot be removed on the desktop.
    if (placed.size() > 1) edits.emplace_back(placed.begin() + 1, placed.end());

    std::vector<Placement> added = placed;
    std::string group = "added";
    while (std::ranges::find(added, group, &Placement::group) != added.end()) group += "+";
    added.push_back(Placement{.group = group,
                              .widget = &widgets.front(),
                              .family = widgets.front().supportedFamilies.front(),
                              .anchor = Anchor::topRight,
                              .x = 16,
                              .y = 40,
                              .monitors = {1, "HDMI-A-1"}});
    edits.push_back(std::move(added));
    return edits;
}

}  // namespace

void fuzzHostSettings(std::string_view input) {
    static const std::vector<GlanceConfiguration> widgets = KELDAWidgets{}.body();
    const auto read = parseHostSettings(input, settingsPath, widgets);
    if (const auto* fault = std::get_if<HostSettingsError>(&read)) {
        requireInvariant(fault->message.find('\n') == std::string::npos && fault->message.size() < 1024,
                         "a fault in host.ini is told on one line of bounded length");
        return;
    }
    const HostSettings& settings = std::get<HostSettings>(read);
    for (const std::vector<Placement>& after : desktopEdits(settings.placements, widgets)) {
        requireInvariant(reappliedPlacements(settings.placements, settings.placements, after) == after,
                         "a change made on top of the file it was made from is the change itself");
        const std::string rewritten = rewrittenHostSettings(input, settings.placements, after);
        const auto reread = parseHostSettings(rewritten, settingsPath, widgets);
        const auto* saved = std::get_if<HostSettings>(&reread);
        requireInvariant(saved && saved->placements == after && saved->scheme == settings.scheme,
                         "a change made on the desktop reads back from host.ini as made, the rest as it was");
    }
}

}  // namespace kelda
