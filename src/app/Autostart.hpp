#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace kelda {

/// `${XDG_CONFIG_HOME:-~/.config}/autostart/<hostApplicationId()>.desktop`, the entry by which the
/// desktop session starts the host when the user logs in.
std::filesystem::path autostartEntryPath();

/// The autostart entry's text: a desktop entry that runs `program host`, ignored once `program` is gone.
std::string autostartEntry(const std::filesystem::path& program);

/// The person's autostart entry `current` turned on for `program`: it starts `program host` and is
/// no longer hidden, and everything else they wrote in it stays (comments, translations, a delay, the
/// desktops it is shown in); absent when `current` is not a desktop entry GLib can read.
std::optional<std::string> autostartEntryTurnedOn(const std::string& current, const std::filesystem::path& program);

/// Writes the autostart entry for the running program (`on`), or turns on the one the person has,
/// through its links, or removes it, atomically, and says on `out` what it did. Only configures: the
/// host is neither started nor ended. Returns the exit status: 0 when done, 1 when the folder cannot
/// be written, the entry is not a regular file or one that can be read, or another program is writing
/// it (one line on `err`, nothing half-written).
int setAutostart(bool on, std::ostream& out, std::ostream& err);

}  // namespace kelda
