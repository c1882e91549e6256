#include "model/Store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "model/Container.hpp"
#include "model/SnapshotDecoder.hpp"
#include "utility/files/FileDescriptor.hpp"

namespace kelda {

std::optional<std::string> readSnapshotFile(const std::filesystem::path& path, FileVersion* version) {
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
    if (::fstat(file.get(), &after) != 0 || !sameFile(before, after)) return std::nullopt;

    bytes.resize(total);
    if (version) *version = fileVersion(before);
    return bytes;
}

std::optional<FileVersion> Store::snapshotVersion() {
    try {
        const auto snapshot = snapshotLocation();
        struct stat status {};
        if (!snapshot || ::stat(snapshot->c_str(), &status) != 0) return std::nullopt;
        return fileVersion(status);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<Snapshot> loadSnapshotFile(const std::filesystem::path& path, const KeptItems& kept,
                                         std::optional<FileVersion>* decoded) {
    if (decoded) decoded->reset();
    try {
        FileVersion version;
        auto bytes = readSnapshotFile(path, &version);
        if (!bytes) return std::nullopt;
        if (decoded) *decoded = version;
        return decodeSnapshotUsingUp(std::move(*bytes), kept);
    } catch (...) {
        // Out of memory for a huge file, or a path the system cannot represent: still nothing, and
        // nothing decoded.
        if (decoded) decoded->reset();
        return std::nullopt;
    }
}

std::optional<Snapshot> Store::load() {
    try {
        // A container folder that does not exist fails the open below just as surely as a separate
        // check would, and costs no extra call into the file system.
        const auto snapshot = snapshotLocation();
        if (!snapshot) return std::nullopt;
        return loadSnapshotFile(*snapshot);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace kelda
