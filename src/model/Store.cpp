#include "model/Store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "model/Container.hpp"
#include "model/SnapshotDecoder.hpp"

namespace kelda {

namespace {

/// Closes the descriptor on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

bool sameTime(const timespec& before, const timespec& after) {
    return before.tv_sec == after.tv_sec && before.tv_nsec == after.tv_nsec;
}

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

bool sameVersion(const struct stat& before, const struct stat& after) {
    // Writing moves the modification time; the change time also catches a writer that sets the
    // modification time back. Renaming a new file over this one moves only the change time of this
    // one, whose bytes stay whole, so once it has no name left its change time no longer counts.
    return before.st_ino == after.st_ino && before.st_size == after.st_size &&
           sameTime(before.st_mtim, after.st_mtim) && (after.st_nlink == 0 || sameTime(before.st_ctim, after.st_ctim));
}

}  // namespace

std::optional<std::string> readSnapshotFile(const std::filesystem::path& path) {
    // O_NONBLOCK lets a FIFO of that name open at once instead of waiting for a writer; it is then
    // refused as not a regular file, like a socket, a device or a directory.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) return std::nullopt;

    struct stat before {};
    if (::fstat(file.get(), &before) != 0 || !S_ISREG(before.st_mode)) return std::nullopt;
    if (before.st_size > snapshotSizeLimit) return std::nullopt;

    const auto expected = static_cast<std::size_t>(before.st_size);
    std::string bytes(expected + decodePaddingBytes(), '\0');
    std::size_t total = 0;
    while (total < expected) {
        // Asking for one byte more than expected tells a file that grew from one that ended.
        const ssize_t got = ::read(file.get(), bytes.data() + total, expected + 1 - total);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) return std::nullopt;  // shrank while it was read
        total += static_cast<std::size_t>(got);
    }
    if (total > expected) return std::nullopt;

    // A writer that changed the file while it was read may have left a mixture of two documents.
    struct stat after {};
    if (::fstat(file.get(), &after) != 0 || !sameVersion(before, after)) return std::nullopt;

    bytes.resize(total);
    return bytes;
}

std::optional<FileVersion> Store::snapshotVersion() {
    try {
        const auto container = containerLocation();
        struct stat status {};
        if (!container || ::stat((*container / "glance.json").c_str(), &status) != 0) return std::nullopt;
        return FileVersion{status.st_dev, status.st_ino, status.st_size, nanoseconds(status.st_mtim),
                           nanoseconds(status.st_ctim)};
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<Snapshot> Store::load() {
    try {
        // A container folder that does not exist fails the open below just as surely as a separate
        // check would, and costs no extra call into the file system.
        const auto container = containerLocation();
        if (!container) return std::nullopt;
        auto bytes = readSnapshotFile(*container / "glance.json");
        if (!bytes) return std::nullopt;
        return decodeSnapshotUsingUp(std::move(*bytes));
    } catch (...) {
        // Out of memory for a huge file, or a path the system cannot represent: still nothing.
        return std::nullopt;
    }
}

}  // namespace kelda
