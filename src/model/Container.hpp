#pragma once

#include <filesystem>
#include <optional>

namespace kelda {

/// Where the directory the extension shares with the host application would be: `KELDA_CONTAINER`
/// when set, else the XDG data folder named after the app group. Nothing when no place can be named.
std::optional<std::filesystem::path> containerLocation();

/// The name of the snapshot's file in the shared directory.
inline constexpr const char* snapshotFileName = "glance.json";

/// Where the snapshot would be: `snapshotFileName` in `containerLocation()`. Nothing when no place
/// can be named.
std::optional<std::filesystem::path> snapshotLocation();

/// The shared directory, or nothing when it does not exist.
std::optional<std::filesystem::path> sharedContainer();

}  // namespace kelda
