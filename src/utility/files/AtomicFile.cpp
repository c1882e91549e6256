#include "utility/files/AtomicFile.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <stdexcept>

#include "utility/files/FileDescriptor.hpp"
#include "utility/files/FileVersion.hpp"
#include "utility/files/OpenForWriting.hpp"

namespace kelda {

namespace {

// Tries at writing while the file keeps changing under us.
constexpr int writeAttempts = 4;

// A file written aside is named after the file it is for, a dot before, and six of these after.
constexpr std::string_view asideLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t asideLetterCount = 6;

std::string asidePrefix(const std::filesystem::path& target) { return "." + target.filename().string() + "."; }

bool isAsideName(std::string_view name, std::string_view prefix) {
    return name.size() == prefix.size() + asideLetterCount && name.starts_with(prefix) &&
           std::ranges::all_of(name.substr(prefix.size()),
                               [](char c) { return asideLetters.find(c) != std::string_view::npos; });
}

/// A new file beside `target` that no other file there is named as, made as a plain create makes
/// files (mode 0666 less the umask); its descriptor, or -1 with errno set.
int madeAside(const std::filesystem::path& target, std::string& aside) {
    // Seeded from the kernel, which needs no file descriptor, else from the clock: a name already
    // taken is only tried again.
    std::uint64_t seed = 0;
    if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed)) {
        seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               static_cast<std::uint64_t>(::getpid());
    }
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<std::size_t> letter(0, asideLetters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        aside = (target.parent_path() / asidePrefix(target)).string();
        for (std::size_t count = 0; count < asideLetterCount; ++count) aside += asideLetters[letter(random)];
        const int descriptor = ::open(aside.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
}

/// `bytes` written to a new file beside `target`, flushed to disk, with the mode, owner and group of
/// `replaced` when there is such a file; its path, or what went wrong.
std::variant<std::filesystem::path, std::string> writtenAside(const std::filesystem::path& target,
                                                              std::string_view bytes,
                                                              const std::optional<struct stat>& replaced) {
    std::string aside;
    FileDescriptor file(madeAside(target, aside));
    if (!file) return std::string(std::strerror(errno));
    const auto discarded = [&](std::string why) {
        ::unlink(aside.c_str());
        return why;
    };
    if (replaced) {
        // The owner and group where the system lets this user give them, else the group alone; a
        // file of another user's that they let this one write becomes this user's, as any rename of
        // a new file over it makes it. The owner goes first: giving a file away takes its set-user
        // and set-group bits.
        struct stat made {};
        if (::fstat(file.get(), &made) != 0) return discarded(std::strerror(errno));
        const bool sameOwner = made.st_uid == replaced->st_uid && made.st_gid == replaced->st_gid;
        if (!sameOwner && ::fchown(file.get(), replaced->st_uid, replaced->st_gid) != 0 &&
            ::fchown(file.get(), static_cast<uid_t>(-1), replaced->st_gid) != 0) {
            // Neither is this user's to give: the new file stays theirs.
        }
        if (::fchmod(file.get(), replaced->st_mode & 07777) != 0) return discarded(std::strerror(errno));
    }
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t length = ::write(file.get(), bytes.data() + at, bytes.size() - at);
        if (length < 0 && errno == EINTR) continue;
        if (length <= 0) return discarded(std::strerror(length < 0 ? errno : EIO));
        at += static_cast<std::size_t>(length);
    }
    if (::fsync(file.get()) != 0 || !file.close()) return discarded(std::strerror(errno));
    return std::filesystem::path(aside);
}

enum class Replacement { done, changed, failed };

/// Puts the file at `aside` in `target`'s place, if `target` is still the file `read` was when it was
/// read (absent when there was none) and nobody holds it open for writing; `changed` otherwise, and
/// `failed` with errno set. The files are swapped, so that what was swapped out can be checked and,
/// if it is not what was read, swapped back: a file renamed over `target` just before is not lost.
/// What is left at `aside` is removed, but for a file that could not be swapped back.
Replacement swappedIn(const std::filesystem::path& aside, const std::filesystem::path& target,
                      const std::optional<struct stat>& read) {
    const auto discarded = [&](Replacement replacement) {
        const int error = errno;
        ::unlink(aside.c_str());
        errno = error;
        return replacement;
    };
    if (!read) {
        if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            return Replacement::done;
        }
        if (errno == EEXIST) return discarded(Replacement::changed);
        // A file system that cannot refuse to replace: a file made meanwhile is replaced.
        if (errno == EINVAL && ::rename(aside.c_str(), target.c_str()) == 0) return Replacement::done;
        return discarded(Replacement::failed);
    }
    // Checked in full just before, since the swap moves the time of last change of what it swaps out:
    // a writer that set the time of last write back, or a new mode or owner, is seen here.
    struct stat now {};
    if (::lstat(target.c_str(), &now) != 0 || !sameFile(*read, now)) return discarded(Replacement::changed);
    if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        if (::lstat(aside.c_str(), &now) == 0 && sameFile(*read, now, ChangeTime::movedByCaller) &&
            !openForWriting(aside)) {
            return discarded(Replacement::done);
        }
        if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
            return Replacement::failed;
        }
        return discarded(Replacement::changed);
    }
    if (errno != EINVAL) return discarded(Replacement::failed);
    // A file system that cannot swap: checked just before the rename, which narrows the window.
    if (openForWriting(target)) return discarded(Replacement::changed);
    return ::rename(aside.c_str(), target.c_str()) == 0 ? Replacement::done : discarded(Replacement::failed);
}

}  // namespace

std::filesystem::path linkedFile(std::filesystem::path path) {
    std::error_code error;
    // As many links as the system follows before it gives up on a loop.
    for (int hop = 0; hop < 40 && std::filesystem::is_symlink(path, error); ++hop) {
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

std::optional<std::string> refusalToReplace(const struct stat& status) {
    // Renaming over a folder, device or pipe would destroy it.
    if (!S_ISREG(status.st_mode)) return "exists and is not a regular file";
    if (status.st_nlink > 1) return "it has other names (hard links), which a new file in its place would leave behind";
    if ((status.st_mode & 0222) == 0) return "it is read-only";
    return std::nullopt;
}

std::variant<FileWritten, FileChanged, WriteFault> replaceFile(const std::filesystem::path& target,
                                                               std::string_view bytes,
                                                               const std::optional<struct stat>& read) {
    if (read) {
        if (auto refusal = refusalToReplace(*read)) return WriteFault{*std::move(refusal)};
    }
    const auto written = writtenAside(target, bytes, read);
    if (const auto* error = std::get_if<std::string>(&written)) return WriteFault{*error};
    switch (swappedIn(std::get<std::filesystem::path>(written), target, read)) {
        case Replacement::done: return FileWritten{};
        case Replacement::changed: return FileChanged{};
        case Replacement::failed: break;
    }
    return WriteFault{std::strerror(errno)};
}

void writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    const auto fail = [&](const std::string& why) { throw std::runtime_error(path.string() + ": " + why); };
    // What a link leads to is judged before the link is followed: a link such as /dev/stdout leads
    // to a device or a pipe, which is never replaced.
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) fail("exists and is not a regular file");
    } else if (errno != ENOENT) {
        fail(std::strerror(errno));
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (int attempt = 0; attempt < writeAttempts; ++attempt) {
        const std::filesystem::path target = linkedFile(path);
        std::optional<struct stat> read;
        if (::lstat(target.c_str(), &status) == 0) {
            read = status;
        } else if (errno != ENOENT) {
            fail(std::strerror(errno));
        }
        const auto replaced = replaceFile(target, text, read);
        if (std::holds_alternative<FileWritten>(replaced)) return;
        if (const auto* fault = std::get_if<WriteFault>(&replaced)) fail(fault->message);
    }
    fail("it changed at every try while it was written");
}

void removeLeftAside(const std::filesystem::path& path) {
    const std::filesystem::path target = linkedFile(path);
    const std::string prefix = asidePrefix(target);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        struct stat status {};
        // Only regular files of ours, never through a link: another user's file of that name is theirs.
        if (!isAsideName(name, prefix) || ::lstat(entry.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
            status.st_uid != ::geteuid()) {
            continue;
        }
        ::unlink(entry.path().c_str());
    }
}

}  // namespace kelda
