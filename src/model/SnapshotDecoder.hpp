#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/KeptItems.hpp"
#include "model/Snapshot.hpp"

namespace kelda {

/// Why a document was rejected and where: `path` is a JSON path such as "$.glance.todos.items[2]".
struct DecodeFailure {
    std::string path;
    std::string reason;
    bool operator==(const DecodeFailure&) const = default;
};

/// A whole snapshot, or the first reason the document was rejected.
using DecodeResult = std::variant<Snapshot, DecodeFailure>;

/// Decodes a snapshot document, all or nothing, its lists whole unless `kept` says otherwise. Reads
/// no further than `json`; when `json` lies in a buffer with at least `paddingAvailable` readable
/// bytes after it, the bytes are not copied first.
DecodeResult decodeSnapshot(std::string_view json, std::size_t paddingAvailable = 0, const KeptItems& kept = {});

/// The snapshot, or nothing when the document is rejected; the reason is dropped.
std::optional<Snapshot> decodeSnapshotOrNothing(std::string_view json, std::size_t paddingAvailable = 0);

/// The snapshot `result` holds, or nothing when it holds a failure.
std::optional<Snapshot> snapshotOrNothing(DecodeResult&& result);

/// The padding `decodeSnapshot` needs after a buffer to read it in place.
std::size_t decodePaddingBytes();

}  // namespace kelda
