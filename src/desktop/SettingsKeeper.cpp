#include "desktop/SettingsKeeper.hpp"

#include <utility>
#include <variant>

#include "desktop/base/OpenForWriting.hpp"
#include "desktop/placement/PlacementFile.hpp"

namespace kelda {

namespace {

// How often a change waiting for host.ini to be closed by its writer tries again.
constexpr guint saveRetryMilliseconds = 200;

}  // namespace

SettingsKeeper::SettingsKeeper(std::filesystem::path config, HostSettings settings,
                               const std::vector<GlanceConfiguration>& bundle, Diagnostics diagnostics, Show show)
    : config_(std::move(config)),
      settings_(std::move(settings)),
      bundle_(&bundle),
      diagnostics_(diagnostics),
      show_(std::move(show)),
      watch_(config_, [this] { reread(); }) {}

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
    // A change waiting to be saved goes on top of the file as it is now, which it then follows.
    if (unsavedFrom_) {
        save();
    } else if (!fault) {
        follow(std::get<HostSettings>(std::move(read)));
    }
}

void SettingsKeeper::follow(HostSettings settings) {
    if (settings == settings_) return;
    show_(settings);
    settings_ = std::move(settings);
}

}  // namespace kelda
