#pragma once

#include <sys/stat.h>

#include <cstdint>

namespace kelda {

/// Which version of a file a status tells of: equal values mean the same file with the same bytes.
struct FileVersion {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    // Times as seconds and nanoseconds apart, which no file's time overflows.
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
    bool operator==(const FileVersion&) const = default;
};

/// The version of the file `status` tells of.
FileVersion fileVersion(const struct stat& status);

/// Whether the time of last change of a file still tells of changes to it, or the caller has since
/// moved the file itself, which moves that time too.
enum class ChangeTime { counts, movedByCaller };

/// Whether `now` is still the file `read` was when it was read, with the same bytes: the same file,
/// size, time of last write and time of last change, which also moves when a writer sets the time of
/// last write back. A file that has no name left had its time of last change moved by whatever
/// renamed another file over it or removed it, which left its bytes whole, and so has one the caller
/// moved.
bool sameFile(const struct stat& read, const struct stat& now, ChangeTime changeTime = ChangeTime::counts);

}  // namespace kelda
