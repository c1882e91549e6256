#pragma once

#include <glib.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "desktop/base/Diagnostics.hpp"
#include "desktop/placement/Placement.hpp"
#include "desktop/session/FileWatch.hpp"
#include "utility/glib/GlibHandles.hpp"

namespace kelda {

/// host.ini as the host keeps it: every change made on the desktop saved at once on top of the file
/// as it is then, and the file changed elsewhere followed at once. A change waits while someone
/// holds the file open for writing; one that cannot be saved is shown all the same, and told of.
/// A key the host does not read is told of once, when a read first finds it, not again as the
/// host's own saves come back.
class SettingsKeeper {
public:
    /// Brings the desktop and the scheme to `settings`.
    using Show = std::function<void(const HostSettings& settings)>;

    /// Keeps host.ini at `config`, as `read` from it, whose unknown keys were told of already.
    SettingsKeeper(std::filesystem::path config, HostSettingsRead read, const std::vector<GlanceConfiguration>& bundle,
                   Diagnostics diagnostics, Show show);
    /// Tells what was not saved, when a change still waits for host.ini's writer.
    ~SettingsKeeper();
    SettingsKeeper(const SettingsKeeper&) = delete;
    SettingsKeeper& operator=(const SettingsKeeper&) = delete;

    /// What host.ini says, as last read or written, with the change not yet saved.
    const HostSettings& settings() const { return settings_; }

    /// Shows `placements` on the desktop and saves them.
    void change(std::vector<Placement> placements);
    /// Follows host.ini as changed by hand; the host's own writes come back here too, and change nothing.
    void reread();

private:
    /// Saves the change from `unsavedFrom_` on top of host.ini as it is now, and shows what the
    /// file then says.
    void save();
    void follow(HostSettings settings);
    /// Tells of the keys in `keys` that the last read did not find.
    void tellUnknownKeys(std::vector<UnknownSettingsKey> keys);
    static gboolean retrySave(gpointer self);

    std::filesystem::path config_;
    HostSettings settings_;
    /// The keys host.ini holds that the host does not read, as last read and told of.
    std::vector<UnknownSettingsKey> unknownKeys_;
    const std::vector<GlanceConfiguration>* bundle_;
    Diagnostics diagnostics_;
    Show show_;
    /// The placements before the change not yet saved, while there is one.
    std::optional<std::vector<Placement>> unsavedFrom_;
    SourceId saveTimer_;
    FileWatch watch_;
};

}  // namespace kelda
