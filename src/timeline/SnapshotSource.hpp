#pragma once

#include <optional>

#include "model/Snapshot.hpp"

namespace kelda {

/// Where the provider gets the snapshot of a request. The extension's own is the store, which reads
/// the file anew each time; a host may choose another.
class SnapshotSource {
public:
    virtual ~SnapshotSource() = default;

    /// The snapshot to show now, or nothing when none can be had.
    virtual std::optional<Snapshot> load() const = 0;
};

/// `Store::load()`, for every request.
const SnapshotSource& storeSnapshots();

}  // namespace kelda
