#pragma once

#include <cstddef>
#include <string_view>

#include "model/KeptItems.hpp"
#include "model/SnapshotDecoder.hpp"

namespace kelda {

/// Documents up to this size keep the per-thread DOM parser's buffers for the next one.
inline constexpr std::size_t retainedParserCapacity = 16 * 1024 * 1024;

/// Decodes `json` with simdjson's DOM parser, which checks the document whole before any record is
/// read, on a parser kept per thread. A document that may hold an integer beyond 64 bits, which the
/// DOM cannot hold, is read on demand instead.
DecodeResult decodeWithDom(std::string_view json, std::size_t paddingAvailable, const KeptItems& kept);

}  // namespace kelda
