#pragma once

#include <filesystem>
#include <optional>

#include "desktop/base/Diagnostics.hpp"
#include "model/KeptItems.hpp"
#include "platform/Clock.hpp"
#include "timeline/SnapshotSource.hpp"
#include "utility/files/FileVersion.hpp"

namespace kelda {

/// The desktop host's source of snapshots: the shared container's file with its lists cut to the
/// items `kept` tells, and the snapshot decoded last given again while the file keeps the version
/// it had, so that reloading an unchanged file costs a look at its status rather than a read and a
/// decoding. A file changed in any way (another file renamed over it, a write, a touch, a change
/// of size or permissions) is read again. Used by one thread at a time.
class SnapshotCache final : public SnapshotSource {
public:
    /// `wallClock` tells when a read starts; with `--verbose`, `diagnostics` tells of each reuse.
    explicit SnapshotCache(KeptItems kept, const Clock& wallClock = systemClock(), Diagnostics diagnostics = {});

    std::optional<Snapshot> load() const override;

private:
    /// A snapshot decoded from the version of the file at `path`; nothing when it was rejected.
    struct Decoded {
        std::filesystem::path path;
        FileVersion version;
        std::optional<Snapshot> snapshot;
    };

    /// The snapshot decoded last when the file at `path` still has its version.
    const Decoded* unchanged(const std::filesystem::path& path) const;

    KeptItems kept_;
    const Clock* wallClock_;
    Diagnostics diagnostics_;
    mutable std::optional<Decoded> last_;
};

}  // namespace kelda
