#pragma once

#include <filesystem>

namespace kelda {

/// Whether some process holds the regular file at `path` open for writing, as the system tells
/// through a read lease, which it refuses then. False where it cannot tell: no such file, not a
/// regular file, or a file of another owner or on a file system without leases. Never blocks.
bool openForWriting(const std::filesystem::path& path);

}  // namespace kelda
