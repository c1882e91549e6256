#pragma once

#include <cstddef>
#include <string_view>

#include "model/KeptItems.hpp"
#include "model/SnapshotDecoder.hpp"

namespace kelda {

/// Decodes `json` with simdjson's on-demand reader straight into the records, for large documents
/// and those holding integers beyond 64 bits. It accepts exactly the documents the DOM accepts.
DecodeResult decodeOnDemand(std::string_view json, std::size_t paddingAvailable, const KeptItems& kept);

}  // namespace kelda
