#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/Placement.hpp"

namespace kelda {

/// host.ini's `text` with its placements changed from `before` to `after`, groups matched by name:
/// the groups of placements that went are removed with the comment right above them, keys that
/// changed are rewritten where they stand, and new placements are added as groups at the end.
/// Everything else stays as written: comments, blank lines, the order of the groups, keys we do
/// not know and the [host] group.
std::string rewrittenHostSettings(std::string_view text, const std::vector<Placement>& before,
                                  const std::vector<Placement>& after);

/// Writes the change from `before` to `after` into host.ini at `path` (through a symbolic link to
/// the file it names), creating its folder if need be. The new file is written aside in the same
/// folder and renamed over the old one, so that a reader finds the old file or the new one, whole.
/// Returns what went wrong, as one line, when it could not; the file is then as it was.
std::optional<std::string> saveHostSettings(const std::filesystem::path& path, const std::vector<Placement>& before,
                                            const std::vector<Placement>& after);

}  // namespace kelda
