#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// The one way files are written, by the tool and the desktop host alike: whole or not at all. The new
// file is written aside in the same folder, flushed to disk, given the mode of the file it replaces
// and its owner and group where the system lets the writer give them, and then swapped in by a
// rename, so that a reader gets the old file or the new one.

namespace kelda {

/// The file went in whole.
struct FileWritten {};

/// The file was no longer the one read, or someone held it open for writing: nothing was written.
struct FileChanged {};

/// Why a file was not written, in words that follow "<file>: ".
struct WriteFault {
    std::string message;
};

/// The file `path` names once its symbolic links are followed, so that a link is written through and
/// kept; `path` itself when it is none.
std::filesystem::path linkedFile(std::filesystem::path path);

/// Why the file `status` tells of must not be replaced by a new one: it is not a regular file, has
/// other names (hard links) that a new file would leave behind, or is read-only. Nothing when it may.
std::optional<std::string> refusalToReplace(const struct stat& status);

/// Puts `bytes` in the place of `target`, whose links are followed already, if it is still the file
/// `read` was when it was read, or still absent when `read` is. The file swapped out is checked once
/// more and swapped back should it not be what was read, so that a file renamed over `target` just
/// before is never lost. What is left aside is removed, but for a file swapped out that could not be
/// swapped back, which stays there rather than be lost.
std::variant<FileWritten, FileChanged, WriteFault> replaceFile(const std::filesystem::path& target,
                                                               std::string_view bytes,
                                                               const std::optional<struct stat>& read);

/// Writes `bytes` to `path` whole or not at all, replacing whatever regular file is there, through
/// symbolic links. Throws std::runtime_error naming the path and the reason when that cannot be done.
void writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

/// Removes what writes of the file at `path` left beside it when the process writing was killed
/// before it was done: files named as the writer names its new files, owned by this user. Call only
/// where no other process writes that file.
void removeLeftAside(const std::filesystem::path& path);

}  // namespace kelda
