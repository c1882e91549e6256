#include "utility/files/OpenForWriting.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>

namespace kelda {

Writers writersOf(const std::filesystem::path& path) {
    // A writer opening the file while the lease is held would be told to the lease holder by SIGIO,
    // whose default ends the process; the lease is let go at once, so the news is not wanted.
    static std::once_flag ignoreLeaseBreaks;
    std::call_once(ignoreLeaseBreaks, [] { std::signal(SIGIO, SIG_IGN); });

    // Non-blocking, so that a FIFO put in the file's place does not hold the caller up.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return Writers::unknown;
    struct stat status {};
    Writers writers = Writers::unknown;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        if (::fcntl(descriptor, F_SETLEASE, F_RDLCK) == 0) {
            ::fcntl(descriptor, F_SETLEASE, F_UNLCK);
            writers = Writers::none;
        } else if (errno == EAGAIN) {
            writers = Writers::some;
        }
    }
    ::close(descriptor);
    return writers;
}

}  // namespace kelda
