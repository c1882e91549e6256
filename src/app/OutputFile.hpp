#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace kelda {

/// Writes `bytes` to `path` whole or not at all: into a temporary file beside it, then renamed over
/// it. A symbolic link is written through; anything there but a regular file is left alone. Throws
/// std::runtime_error naming the path and the reason when that cannot be done.
void writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace kelda
