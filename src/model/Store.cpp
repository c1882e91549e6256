#include "model/Store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>

#include "model/Container.hpp"
#include "model/DomReader.hpp"
#include "model/SnapshotDecoder.hpp"
#include "model/StreamReader.hpp"
#include "utility/files/FileDescriptor.hpp"

namespace kelda {

namespace {

/// Files from this size on are decoded as they are read, never held whole: the whole file and a
/// reader's index of it would weigh twice the file, whatever the records keep of it.
constexpr auto decodedAsReadFrom = static_cast<std::int64_t>(retainedParserCapacity);

/// Opens the file at `path` for reading. O_NONBLOCK lets a FIFO of that name open at once instead of
/// waiting for a writer; `isSnapshotFile` then refuses it.
int openSnapshotFile(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

/// Whether the open `file` may be a snapshot, with its status then in `before`: a regular file, not
/// larger than `snapshotSizeLimit`; not a socket, a FIFO, a device or a directory.
bool isSnapshotFile(const FileDescriptor& file, struct stat& before) {
    return file && ::fstat(file.get(), &before) == 0 && S_ISREG(before.st_mode) && before.st_size <= snapshotSizeLimit;
}

/// Reads up to `size` bytes of `file`, going on when a signal interrupts; -1 on a fault.
ssize_t readSome(int file, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(file, buffer, size);
        if (got >= 0 || errno != EINTR) return got;
    }
}

/// Whether `file`, read since its status was `before`, is still that version: a writer that changed
/// it meanwhile may have left a mixture of two documents.
bool unchangedSince(int file, const struct stat& before) {
    struct stat after {};
    return ::fstat(file, &after) == 0 && sameFile(before, after);
}

/// The whole of `file`, whose status was `before`, with the decoder's padding after it.
std::optional<std::string> readWhole(int file, const struct stat& before) {
    const auto expected = static_cast<std::size_t>(before.st_size);
    std::string bytes(expected + decodePaddingBytes(), '\0');
    std::size_t total = 0;
    while (total < expected) {
        // Asking for one byte more than expected tells a file that grew from one that ended.
        const ssize_t got = readSome(file, bytes.data() + total, expected + 1 - total);
        if (got <= 0) return std::nullopt;  // a fault, or shrank while it was read
        total += static_cast<std::size_t>(got);
    }
    if (total > expected || !unchangedSince(file, before)) return std::nullopt;
    bytes.resize(total);
    return bytes;
}

/// Decodes `file`, whose status was `before`, as it is read. `read` says whether the file could be
/// read, unchanged, as far as the decoding went.
std::optional<Snapshot> decodeAsRead(int file, const struct stat& before, const KeptItems& kept, bool& read) {
    const auto expected = static_cast<std::size_t>(before.st_size);
    std::size_t total = 0;
    bool faulty = false;
    const ByteSource source = [&](std::span<char> buffer) -> std::size_t {
        // As for a whole read, one byte past the expected size tells a file that grew.
        const std::size_t wanted = std::min(buffer.size(), expected + 1 - total);
        const ssize_t got = wanted == 0 ? 0 : readSome(file, buffer.data(), wanted);
        if (got < 0) {
            faulty = true;
            return 0;
        }
        total += static_cast<std::size_t>(got);
        return static_cast<std::size_t>(got);
    };
    std::optional<Snapshot> snapshot = snapshotOrNothing(decodeStreaming(source, kept));
    read = !faulty && total <= expected && unchangedSince(file, before);
    // Accepted, the document was read to its end, which a file that shrank meanwhile has before its size.
    if (!read || total != expected) return std::nullopt;
    return snapshot;
}

}  // namespace

std::optional<std::string> readSnapshotFile(const std::filesystem::path& path) {
    struct stat before {};
    const FileDescriptor file(openSnapshotFile(path));
    if (!isSnapshotFile(file, before)) return std::nullopt;
    return readWhole(file.get(), before);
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
        struct stat before {};
        const FileDescriptor file(openSnapshotFile(path));
        if (!isSnapshotFile(file, before)) return std::nullopt;
        std::optional<Snapshot> snapshot;
        if (before.st_size >= decodedAsReadFrom) {
            bool read = false;
            snapshot = decodeAsRead(file.get(), before, kept, read);
            if (!read) return std::nullopt;
        } else {
            auto bytes = readWhole(file.get(), before);
            if (!bytes) return std::nullopt;
            snapshot = snapshotOrNothing(decodeSnapshot(*bytes, bytes->capacity() - bytes->size(), kept));
        }
        if (decoded) *decoded = fileVersion(before);
        return snapshot;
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
