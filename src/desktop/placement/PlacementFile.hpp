#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/placement/Placement.hpp"

namespace kelda {

/// host.ini's `text` with its placements changed from `before` to `after`, groups matched by name:
/// the groups of placements that went are removed with the comment right above them, keys that
/// changed are rewritten where they stand, and new placements are added as groups at the end.
/// Everything else stays as written: comments, blank lines, the order of the groups, keys we do
/// not know and the [host] group.
std::string rewrittenHostSettings(std::string_view text, const std::vector<Placement>& before,
                                  const std::vector<Placement>& after);

/// host.ini is held open for writing by someone else: saving waits until they are done.
struct HostSettingsBusy {};

/// The placements host.ini's `current` ones become when the host's change from `before` to `after`
/// is made on top of them: a group the host removed goes, a group it added comes at the end, and a
/// group it changed takes the values the host changed and keeps those the person changed. A group
/// the host changed that is no longer in `current` stays out: the person's file wins.
std::vector<Placement> reappliedPlacements(const std::vector<Placement>& current, const std::vector<Placement>& before,
                                           const std::vector<Placement>& after);

/// Saves the host's change from `before` to `after` into host.ini at `path`, on top of what the file
/// says now, and returns what it then says. It writes the file a symbolic link names and keeps the
/// link; the new file is written aside in the same folder and swapped in whole, and should someone
/// have replaced or written the file meanwhile, it is swapped back and done again from what they
/// wrote. It writes nothing while someone holds the file open for writing (busy), nor over a file
/// with a fault, a read-only file, one with other names (hard links) that a new file would leave
/// behind, or what is not a regular file: those, and what the system refuses, come back as one line.
std::variant<HostSettings, HostSettingsBusy, HostSettingsError> saveHostSettings(
    const std::filesystem::path& path, const std::vector<Placement>& before, const std::vector<Placement>& after,
    const std::vector<GlanceConfiguration>& widgets);

}  // namespace kelda
