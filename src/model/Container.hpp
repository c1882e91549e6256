#pragma once

#include <filesystem>
#include <optional>

namespace kelda {

/// The directory the extension shares with the host application: `KELDA_CONTAINER` when set,
/// else the XDG data folder named after the app group. Nothing when that directory does not exist.
std::optional<std::filesystem::path> sharedContainer();

}  // namespace kelda
