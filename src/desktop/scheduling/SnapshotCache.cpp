#include "desktop/scheduling/SnapshotCache.hpp"

#include <sys/stat.h>

#include "model/Container.hpp"
#include "model/Store.hpp"

namespace kelda {

namespace {

/// How long before a read a file's last change must lie for its version to tell every later change
/// apart: file times are taken from a clock that moves in steps (a few milliseconds, and whole
/// seconds or two on some file systems), so a file rewritten in the step it was read in may come
/// out with the same times and size. Such a file is decoded again at the next load.
constexpr double settledAfter = 2;

/// Whether every change after a read that started at `readStarted` will show in the version.
bool settled(const FileVersion& version, Date readStarted) {
    const double changed = static_cast<double>(version.changedSeconds) +
                           static_cast<double>(version.changedNanoseconds) / 1e9;
    return changed + settledAfter < readStarted.secondsSince1970;
}

}  // namespace

SnapshotCache::SnapshotCache(KeptItems kept, const Clock& wallClock, Diagnostics diagnostics)
    : kept_(kept), wallClock_(&wallClock), diagnostics_(diagnostics) {}

const SnapshotCache::Decoded* SnapshotCache::unchanged(const std::filesystem::path& path) const {
    if (!last_ || last_->path != path) return nullptr;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || fileVersion(status) != last_->version) return nullptr;
    return &*last_;
}

std::optional<Snapshot> SnapshotCache::load() const {
    try {
        const auto path = snapshotLocation();
        if (!path) {
            last_.reset();
            return std::nullopt;
        }
        if (const Decoded* decoded = unchanged(*path)) {
            diagnostics_.line("snapshot unchanged");
            return decoded->snapshot;
        }
        // Let go of the last one first: the widgets hold their own copy.
        last_.reset();
        const Date readStarted = wallClock_->now();
        std::optional<FileVersion> version;
        std::optional<Snapshot> snapshot = loadSnapshotFile(*path, kept_, &version);
        if (version && settled(*version, readStarted)) last_ = Decoded{*path, *version, snapshot};
        return snapshot;
    } catch (...) {
        // Out of memory for the copy, or a path the system cannot represent: nothing, as the store says.
        last_.reset();
        return std::nullopt;
    }
}

}  // namespace kelda
