#include "desktop/SettingsKeeper.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include "desktop/base/QuotedText.hpp"
#include "desktop/placement/PlacementFile.hpp"
#include "utility/files/AtomicFile.hpp"
#include "utility/files/OpenForWriting.hpp"

namespace kelda {

namespace {

// How often a change waiting for host.ini to be closed by its writer tries again.
constexpr guint saveRetryMilliseconds = 200;

/// What `after` changes of `before`, group by group, as a person would say it: "[todos] moved to
/// top-left 136, 40; [numbers] added".
std::string changeSaid(const std::vector<Placement>& before, const std::vector<Placement>& after) {
    const auto inGroup = [](const std::vector<Placement>& placements, const std::string& group) {
        return std::ranges::find(placements, group, &Placement::group);
    };
    std::vector<std::string> parts;
    for (const Placement& placement : after) {
        const std::string group = "[" + quotedText(placement.group) + "]";
        const auto was = inGroup(before, placement.group);
        if (was == before.end()) {
            parts.push_back(group + " added");
        } else if (was->family != placement.family || was->widget != placement.widget) {
            parts.push_back(group + " made " + std::string(placement.family == WidgetFamily::systemSmall ? "small" : "medium"));
        } else if (*was != placement) {
            parts.push_back(group + " moved to " + std::string(anchorName(placement.anchor)) + " " +
                            std::to_string(std::lround(placement.x)) + ", " + std::to_string(std::lround(placement.y)));
        }
    }
    for (const Placement& placement : before) {
        if (inGroup(after, placement.group) == after.end()) parts.push_back("[" + quotedText(placement.group) + "] removed");
    }
    std::string said;
    for (const std::string& part : parts) said += (said.empty() ? "" : "; ") + part;
    return said;
}

}  // namespace

SettingsKeeper::SettingsKeeper(std::filesystem::path config, HostSettingsRead read,
                               const std::vector<GlanceConfiguration>& bundle, Diagnostics diagnostics, Show show)
    : config_(std::move(config)),
      settings_(std::move(read.settings)),
      unknownKeys_(std::move(read.unknownKeys)),
      bundle_(&bundle),
      diagnostics_(diagnostics),
      show_(std::move(show)),
      watch_(config_, [this] { reread(); }) {
    // The host is the only one saving host.ini: what an earlier one left aside, killed mid-save,
    // holds nothing anyone will swap in.
    removeLeftAside(config_);
}

SettingsKeeper::~SettingsKeeper() {
    // Still waiting for a writer to close host.ini: the person's change goes with the host.
    if (unsavedFrom_) {
        diagnostics_.tell("could not save " + quotedText(config_.string()) +
                          " before the host ended, someone holding it open for writing; not saved: " +
                          changeSaid(*unsavedFrom_, settings_.placements));
    }
}

void SettingsKeeper::change(std::vector<Placement> placements) {
    if (placements == settings_.placements) return;
    HostSettings shown = settings_;
    shown.placements = std::move(placements);
    show_(shown);
    if (!unsavedFrom_) unsavedFrom_ = settings_.placements;
    settings_ = std::move(shown);
    save();
}

void SettingsKeeper::save() {
    if (!unsavedFrom_) return;
    auto saved = saveHostSettings(config_, *unsavedFrom_, settings_.placements, *bundle_);
    if (std::holds_alternative<HostSettingsBusy>(saved)) {
        if (!saveTimer_) saveTimer_.reset(g_timeout_add(saveRetryMilliseconds, &SettingsKeeper::retrySave, this));
        return;
    }
    unsavedFrom_.reset();
    if (const auto* fault = std::get_if<HostSettingsError>(&saved)) {
        diagnostics_.tell(fault->message);
        return;
    }
    follow(std::get<HostSettings>(std::move(saved)));
}

gboolean SettingsKeeper::retrySave(gpointer self) {
    auto* keeper = static_cast<SettingsKeeper*>(self);
    keeper->saveTimer_.ended();
    keeper->save();
    return G_SOURCE_REMOVE;
}

void SettingsKeeper::reread() {
    // A writer still at it is heard from again once it closes the file.
    if (openForWriting(config_)) return;
    auto read = readHostSettings(config_, *bundle_);
    const auto* fault = std::get_if<HostSettingsError>(&read);
    if (fault) diagnostics_.tell(fault->message);
    auto* settings = std::get_if<HostSettingsRead>(&read);
    if (settings) tellUnknownKeys(std::move(settings->unknownKeys));
    // A change waiting to be saved goes on top of the file as it is now, which it then follows.
    if (unsavedFrom_) {
        save();
    } else if (settings) {
        follow(std::move(settings->settings));
    }
}

void SettingsKeeper::tellUnknownKeys(std::vector<UnknownSettingsKey> keys) {
    for (const UnknownSettingsKey& key : keys) {
        // Known by group and key: a save that moves the lines leaves the same keys in the file.
        const bool told = std::ranges::any_of(unknownKeys_, [&](const UnknownSettingsKey& each) {
            return each.group == key.group && each.key == key.key;
        });
        if (!told) diagnostics_.tell(key.message);
    }
    unknownKeys_ = std::move(keys);
}

void SettingsKeeper::follow(HostSettings settings) {
    if (settings == settings_) return;
    show_(settings);
    settings_ = std::move(settings);
}

}  // namespace kelda
