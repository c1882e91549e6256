#include "utility/files/OpenForWriting.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>

#include "utility/files/FileDescriptor.hpp"

namespace kelda {

Writers writersOf(const std::filesystem::path& path) {
    // A writer opening the file while the lease is held would be told to the lease holder by SIGIO,
    // whose default ends the process; the lease is let go at once, so the news is not wanted.
    static std::once_flag ignoreLeaseBreaks;
    std::call_once(ignoreLeaseBreaks, [] { std::signal(SIGIO, SIG_IGN); });

    // Non-blocking, so that a FIFO put in the file's place does not hold the caller up.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file) return Writers::unknown;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return Writers::unknown;
    if (::fcntl(file.get(), F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(file.get(), F_SETLEASE, F_UNLCK);
        return Writers::none;
    }
    return errno == EAGAIN ? Writers::some : Writers::unknown;
}

}  // namespace kelda
