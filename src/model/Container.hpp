#pragma once

#include <filesystem>
#include <optional>

namespace kelda {

/// Where the directory the extension shares with the host application would be: `KELDA_CONTAINER`
/// when set, else the XDG data folder named after the app group. Nothing when no place can be named.
std::optional<std::filesystem::path> containerLocation();

/// The shared directory, or nothing when it does not exist.
std::optional<std::filesystem::path> sharedContainer();

}  // namespace kelda
