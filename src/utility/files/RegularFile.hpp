#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <variant>

namespace kelda {

/// What a regular file held when it was read, and which file that was.
struct RegularFile {
    std::string text;
    struct stat status {};
};

/// Why a file was not read: it is not there, or a fault as the system or we tell it.
struct UnreadFile {
    bool missing = false;
    std::string message;
};

/// Reads the regular file at `path`, through symbolic links, up to `limit` bytes. Never blocks:
/// a FIFO, a device or a folder in the file's place is refused as "not a regular file" before
/// anything is read from it.
std::variant<RegularFile, UnreadFile> readRegularFile(const std::filesystem::path& path, std::size_t limit);

}  // namespace kelda
