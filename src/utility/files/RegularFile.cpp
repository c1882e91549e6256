#include "utility/files/RegularFile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

namespace kelda {

std::variant<RegularFile, UnreadFile> readRegularFile(const std::filesystem::path& path, std::size_t limit) {
    // Non-blocking, so that opening a FIFO with no writer returns at once; fstat then tells what it is.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return UnreadFile{errno == ENOENT, std::strerror(errno)};
    RegularFile file;
    std::optional<UnreadFile> fault;
    if (::fstat(descriptor, &file.status) != 0) {
        fault = UnreadFile{false, std::strerror(errno)};
    } else if (!S_ISREG(file.status.st_mode)) {
        fault = UnreadFile{false, "not a regular file"};
    } else {
        std::array<char, 64 * 1024> buffer;
        for (;;) {
            const ssize_t length = ::read(descriptor, buffer.data(), buffer.size());
            if (length < 0 && errno == EINTR) continue;
            if (length < 0) {
                fault = UnreadFile{false, std::strerror(errno)};
                break;
            }
            if (length == 0) break;
            file.text.append(buffer.data(), static_cast<std::size_t>(length));
            if (file.text.size() > limit) {
                fault = UnreadFile{false, "larger than " + std::to_string(limit / 1024) + " KiB"};
                break;
            }
        }
    }
    ::close(descriptor);
    if (fault) return *std::move(fault);
    return file;
}

}  // namespace kelda
