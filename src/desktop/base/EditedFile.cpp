#include "desktop/base/EditedFile.hpp"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

#include "desktop/base/OpenForWriting.hpp"
#include "desktop/base/RegularFile.hpp"

namespace kelda {

namespace {

// Tries at saving while the file keeps changing under us, before the edit waits a while.
constexpr int saveAttempts = 4;

/// The file `path` names once its symbolic links are followed; `path` itself when it is none.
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

/// The name of the files a save of `target` writes aside before swapping one in, `XXXXXX` standing
/// for six letters or digits.
std::string asideName(const std::filesystem::path& target) { return "." + target.filename().string() + ".XXXXXX"; }

bool isAsideName(std::string_view name, std::string_view pattern) {
    if (name.size() != pattern.size() || !name.starts_with(pattern.substr(0, pattern.size() - 6))) return false;
    return std::ranges::all_of(name.substr(name.size() - 6), [](char c) { return g_ascii_isalnum(c); });
}

/// `text` written to a new file beside `target`, with the permissions of the file it is to replace
/// when there is one; its path, or what went wrong.
std::variant<std::filesystem::path, std::string> writtenAside(const std::filesystem::path& target,
                                                              std::string_view text,
                                                              const std::optional<struct stat>& replaced) {
    std::string aside = (target.parent_path() / asideName(target)).string();
    const int descriptor = g_mkstemp_full(aside.data(), O_RDWR | O_CLOEXEC, 0666);
    if (descriptor < 0) return std::string(g_strerror(errno));
    bool written = !replaced || ::fchmod(descriptor, replaced->st_mode & 07777) == 0;
    for (std::size_t at = 0; written && at < text.size();) {
        const ssize_t length = ::write(descriptor, text.data() + at, text.size() - at);
        written = length > 0 || (length < 0 && errno == EINTR);
        if (length > 0) at += static_cast<std::size_t>(length);
    }
    written = written && ::fsync(descriptor) == 0;
    const int error = errno;
    ::close(descriptor);
    if (written) return std::filesystem::path(aside);
    ::unlink(aside.c_str());
    return std::string(g_strerror(error));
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
    struct stat now {};
    if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        if (::lstat(aside.c_str(), &now) == 0 && sameFile(*read, now) && !openForWriting(aside)) {
            return discarded(Replacement::done);
        }
        if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
            return Replacement::failed;
        }
        return discarded(Replacement::changed);
    }
    if (errno != EINVAL) return discarded(Replacement::failed);
    // A file system that cannot swap: checked just before the rename, which narrows the window.
    if (::lstat(target.c_str(), &now) != 0 || !sameFile(*read, now) || openForWriting(target)) {
        return discarded(Replacement::changed);
    }
    return ::rename(aside.c_str(), target.c_str()) == 0 ? Replacement::done : discarded(Replacement::failed);
}

}  // namespace

void removeLeftAside(const std::filesystem::path& path) {
    const std::filesystem::path target = linkedFile(path);
    const std::string pattern = asideName(target);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        struct stat status {};
        // Only regular files of ours, never through a link: another user's file of that name is theirs.
        if (!isAsideName(name, pattern) || ::lstat(entry.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
            status.st_uid != ::geteuid()) {
            continue;
        }
        ::unlink(entry.path().c_str());
    }
}

std::variant<std::string, FileBusy, FileFault> saveEditedFile(const std::filesystem::path& path, std::size_t limit,
                                                              const FileEdit& edit) {
    const std::filesystem::path target = linkedFile(path);
    if (g_mkdir_with_parents(target.parent_path().c_str(), 0700) != 0) return FileFault{g_strerror(errno)};

    for (int attempt = 0; attempt < saveAttempts; ++attempt) {
        if (openForWriting(target)) return FileBusy{};
        auto read = readRegularFile(target, limit);
        std::optional<struct stat> status;
        std::optional<std::string> current;
        if (auto* file = std::get_if<RegularFile>(&read)) {
            status = file->status;
            current = std::move(file->text);
        } else if (!std::get<UnreadFile>(read).missing) {
            return FileFault{std::get<UnreadFile>(read).message};
        }
        if (status && status->st_nlink > 1) {
            return FileFault{"it has other names (hard links), which a new file in its place would leave behind"};
        }
        if (status && (status->st_mode & 0222) == 0) return FileFault{"it is read-only"};

        auto edited = edit(current);
        if (auto* fault = std::get_if<FileFault>(&edited)) return std::move(*fault);
        std::string& text = std::get<std::string>(edited);
        if (current && text == *current) return text;

        const auto written = writtenAside(target, text, status);
        if (const auto* error = std::get_if<std::string>(&written)) return FileFault{*error};
        const Replacement replaced = swappedIn(std::get<std::filesystem::path>(written), target, status);
        if (replaced == Replacement::done) return text;
        if (replaced == Replacement::failed) return FileFault{g_strerror(errno)};
    }
    // Changed under us at every try: the next try comes later.
    return FileBusy{};
}

}  // namespace kelda
