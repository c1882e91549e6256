#include "utility/files/EditedFile.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "utility/files/AtomicFile.hpp"
#include "utility/files/OpenForWriting.hpp"
#include "utility/files/RegularFile.hpp"

namespace kelda {

namespace {

// Tries at saving while the file keeps changing under us, before the edit waits a while.
constexpr int saveAttempts = 4;

/// Makes `folder` and the folders it lies in where they are missing, each private to this user, as
/// the base-directory rules ask of new configuration folders; false with errno set when one cannot be
/// made or something else stands in its place.
bool madeFolders(const std::filesystem::path& folder) {
    std::filesystem::path at;
    for (const std::filesystem::path& part : folder) {
        at /= part;
        struct stat status {};
        if (::stat(at.c_str(), &status) == 0) {
            if (S_ISDIR(status.st_mode)) continue;
            errno = ENOTDIR;
            return false;
        }
        if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

std::variant<std::string, FileBusy, FileFault> saveEditedFile(const std::filesystem::path& path, std::size_t limit,
                                                              const FileEdit& edit) {
    const std::filesystem::path target = linkedFile(path);
    if (!madeFolders(target.parent_path())) return FileFault{std::strerror(errno)};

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
        if (status) {
            if (auto refusal = refusalToReplace(*status)) return FileFault{*std::move(refusal)};
        }

        auto edited = edit(current);
        if (auto* fault = std::get_if<FileFault>(&edited)) return std::move(*fault);
        std::string& text = std::get<std::string>(edited);
        if (current && text == *current) return text;

        const auto replaced = replaceFile(target, text, status);
        if (std::holds_alternative<FileWritten>(replaced)) return text;
        if (const auto* fault = std::get_if<WriteFault>(&replaced)) return FileFault{fault->message};
    }
    // Changed under us at every try: the next try comes later.
    return FileBusy{};
}

}  // namespace kelda
