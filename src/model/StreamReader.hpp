#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "model/KeptItems.hpp"
#include "model/SnapshotDecoder.hpp"

namespace kelda {

/// Where a streamed document's bytes come from: fills the buffer it is given with the document's
/// next bytes and says how many it wrote, none at the end (or on a fault, which its caller records).
using ByteSource = std::function<std::size_t(std::span<char>)>;

/// Decodes the document `source` gives straight into the records, read in small pieces as the
/// decoding goes (on a thread of its own), so that neither the document nor an index of it is ever
/// held whole: for the host's reading of large files. It accepts exactly the documents
/// `decodeSnapshot` accepts and builds the same records; its reasons are worded its own way.
DecodeResult decodeStreaming(const ByteSource& source, const KeptItems& kept = {});

}  // namespace kelda
