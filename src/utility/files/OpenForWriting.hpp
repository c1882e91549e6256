#pragma once

#include <filesystem>

namespace kelda {

/// Whether some process holds a file open for writing, as far as the system tells.
enum class Writers { some, none, unknown };

/// Whether some process holds the regular file at `path` open for writing, as the system tells
/// through a read lease, which it refuses then. Unknown where it cannot tell: no such file, not a
/// regular file, or a file of another owner or on a file system without leases. Never blocks.
Writers writersOf(const std::filesystem::path& path);

/// Whether `writersOf` tells of some writer.
inline bool openForWriting(const std::filesystem::path& path) { return writersOf(path) == Writers::some; }

}  // namespace kelda
