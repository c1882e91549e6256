#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "model/KeptItems.hpp"
#include "model/Snapshot.hpp"
#include "platform/Clock.hpp"
#include "utility/files/FileVersion.hpp"

namespace kelda {

/// Where the extension gets its data. It only reads, and never says why a read failed.
struct Store {
    Store() = delete;

    /// The snapshot in the shared container's `glance.json`, or nothing when it cannot be read whole
    /// or decoded. Never blocks on special files, never throws.
    static std::optional<Snapshot> load();

    /// The version of the file `load` reads, or nothing when it has none to read.
    static std::optional<FileVersion> snapshotVersion();

    /// The built-in snapshot for placeholders and the gallery. Built once per process, on first use,
    /// with `writtenAt` read from `clock` at that moment; later calls return the same value.
    static const Snapshot& sample(const Clock& clock = systemClock());
};

/// The most bytes a snapshot may hold: far beyond any day's, yet a fraction of the memory of the
/// machines the widgets run on. A larger file is no snapshot, refused before anything is read.
inline constexpr std::int64_t snapshotSizeLimit = std::int64_t{256} << 20;

/// The whole regular file at `path`, with room for the decoder's padding after it; nothing when it
/// is missing, unreadable, not a regular file, larger than `snapshotSizeLimit`, or changed while it
/// was read.
std::optional<std::string> readSnapshotFile(const std::filesystem::path& path);

/// What `Store::load` gives for the snapshot at `path`, its lists keeping only the items `kept`
/// tells. `decoded`, when given, is set to the version of the file decoded, accepted or not, or to
/// nothing when no file could be read. Never throws.
std::optional<Snapshot> loadSnapshotFile(const std::filesystem::path& path, const KeptItems& kept = {},
                                         std::optional<FileVersion>* decoded = nullptr);

}  // namespace kelda
