#include <algorithm>
#include <set>
#include <string>
#include <utility>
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

/// Whether `message` is one line of bounded length that names a line of the file the way compilers
/// do: "host.ini:12: ".
bool namesALine(const std::string& message) {
    const std::string lead = settingsPath.string() + ":";
    if (!message.starts_with(lead) || message.find('\n') != std::string::npos || message.size() >= 1024) return false;
    const std::size_t digits = message.find_first_not_of("0123456789", lead.size());
    return digits != std::string::npos && digits > lead.size() && message.compare(digits, 2, ": ") == 0;
}

/// The unknown keys of `read` that stand in one of `groups`, by group and key.
std::set<std::pair<std::string, std::string>> unknownKeysIn(const HostSettingsRead& read,
                                                             const std::set<std::string>& groups) {
    std::set<std::pair<std::string, std::string>> keys;
    for (const UnknownSettingsKey& key : read.unknownKeys) {
        if (groups.contains(key.group)) keys.emplace(key.group, key.key);
    }
    return keys;
}

}  // namespace

void fuzzHostSettings(std::string_view input) {
    static const std::vector<GlanceConfiguration> widgets = KELDAWidgets{}.body();
    const auto read = parseHostSettings(input, settingsPath, widgets);
    if (const auto* fault = std::get_if<HostSettingsError>(&read)) {
        requireInvariant(namesALine(fault->message),
                         "a fault in host.ini is told on one line of bounded length that names its line");
        return;
    }
    const HostSettingsRead& first = std::get<HostSettingsRead>(read);
    for (const UnknownSettingsKey& key : first.unknownKeys) {
        requireInvariant(namesALine(key.message),
                         "an unknown key is told on one line of bounded length that names its line");
    }
    const HostSettings& settings = first.settings;
    for (const std::vector<Placement>& after : desktopEdits(settings.placements, widgets)) {
        requireInvariant(reappliedPlacements(settings.placements, settings.placements, after) == after,
                         "a change made on top of the file it was made from is the change itself");
        const std::string rewritten = rewrittenHostSettings(input, settings.placements, after);
        const auto reread = parseHostSettings(rewritten, settingsPath, widgets);
        const auto* saved = std::get_if<HostSettingsRead>(&reread);
        requireInvariant(saved && saved->settings.placements == after && saved->settings.scheme == settings.scheme,
                         "a change made on the desktop reads back from host.ini as made, the rest as it was");
        std::set<std::string> kept = {"host"};
        for (const Placement& placement : after) kept.insert(placement.group);
        requireInvariant(unknownKeysIn(*saved, kept) == unknownKeysIn(first, kept),
                         "the keys the host does not read stay in the groups that stay");
    }
}

}  // namespace kelda
