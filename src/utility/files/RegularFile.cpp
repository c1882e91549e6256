/*
 * Reads a whole file through one descriptor, so that the status and the text come from the same
 * file even if another is renamed over the path meanwhile.
 */
#include "utility/files/RegularFile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "utility/files/FileDescriptor.hpp"

namespace kelda {

std::variant<RegularFile, UnreadFile> readRegularFile(const std::filesystem::path& path, std::size_t limit) {
    // Non-blocking, so that opening a FIFO with no writer returns at once; fstat then tells what it is.
    const FileDescriptor descriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!descriptor) return UnreadFile{errno == ENOENT, std::strerror(errno)};
    RegularFile file;
    // Taken before the first read, so that a later write can show up when `sameFile` compares this
    // status with a newer one.
    if (::fstat(descriptor.get(), &file.status) != 0) return UnreadFile{false, std::strerror(errno)};
    if (!S_ISREG(file.status.st_mode)) return UnreadFile{false, "not a regular file"};
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t length = ::read(descriptor.get(), buffer.data(), buffer.size());
        if (length < 0 && errno == EINTR) continue;
        if (length < 0) return UnreadFile{false, std::strerror(errno)};
        if (length == 0) return file;
        file.text.append(buffer.data(), static_cast<std::size_t>(length));
        // Checked after each append, so the text exceeds `limit` by at most one buffer; exactly
        // `limit` bytes still pass.
        if (file.text.size() > limit) return UnreadFile{false, "larger than " + std::to_string(limit / 1024) + " KiB"};
    }
}

}  // namespace kelda
