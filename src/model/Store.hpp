#pragma once

#include <filesystem>
#include <optional>

#include "host/Clock.hpp"
#include "model/Snapshot.hpp"

namespace kelda {

/// Where the extension gets its data. It only reads, and never says why a read failed.
struct Store {
    Store() = delete;

    /// The snapshot in the shared container's `glance.json`, or nothing when it cannot be read whole
    /// or decoded. Never blocks on special files, never throws.
    static std::optional<Snapshot> load();

    /// The built-in snapshot for placeholders and the gallery. Built once per process, on first use,
    /// with `writtenAt` read from `clock` at that moment; later calls return the same value.
    static const Snapshot& sample(const Clock& clock = systemClock());
};

/// The whole regular file at `path`, with room for the decoder's padding after it; nothing when it
/// is missing, unreadable, not a regular file, or changed while it was read.
std::optional<std::string> readSnapshotFile(const std::filesystem::path& path);

}  // namespace kelda
