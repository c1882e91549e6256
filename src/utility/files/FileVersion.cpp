/*
 * Reduces a file's status to the fields that tell its versions apart, and compares two statuses by
 * them.
 */
#include "utility/files/FileVersion.hpp"

namespace kelda {

FileVersion fileVersion(const struct stat& status) {
    return {.device = status.st_dev,
            .inode = status.st_ino,
            .size = status.st_size,
            .modifiedSeconds = status.st_mtim.tv_sec,
            .modifiedNanoseconds = status.st_mtim.tv_nsec,
            .changedSeconds = status.st_ctim.tv_sec,
            .changedNanoseconds = status.st_ctim.tv_nsec};
}

bool sameFile(const struct stat& read, const struct stat& now, ChangeTime changeTime) {
    const FileVersion before = fileVersion(read);
    FileVersion after = fileVersion(now);
    // Copying the earlier change time over leaves it out of the comparison; device, inode, size
    // and time of last write must still match.
    if (changeTime == ChangeTime::movedByCaller || now.st_nlink == 0) {
        after.changedSeconds = before.changedSeconds;
        after.changedNanoseconds = before.changedNanoseconds;
    }
    return before == after;
}

}  // namespace kelda
