#pragma once

#include <cstddef>
#include <string_view>

#include "model/KeptItems.hpp"
#include "model/SnapshotDecoder.hpp"

namespace kelda {

class PagesBehind;

/// Decodes `json` with simdjson's on-demand reader straight into the records, for large documents
/// and those holding integers beyond 64 bits. It accepts exactly the documents the DOM accepts.
/// With `behind`, the pages of the document the reader has gone past are let go as it goes.
DecodeResult decodeOnDemand(std::string_view json, std::size_t paddingAvailable, const KeptItems& kept,
                            PagesBehind* behind = nullptr);

}  // namespace kelda
