#include "model/SnapshotDecoder.hpp"

#include <simdjson.h>

#include <utility>

#include "model/DomReader.hpp"
#include "model/OnDemandReader.hpp"

namespace kelda {

namespace {

/// Documents from this size on are decoded on demand.
constexpr std::size_t onDemandFrom = retainedParserCapacity;

/// Whether `json` starts with a byte-order mark, which no JSON text does. Newer simdjson skips one
/// and older ones refuse it; the decoder refuses it whatever the version.
bool startsWithByteOrderMark(std::string_view json) { return json.starts_with("\xEF\xBB\xBF"); }

DecodeFailure byteOrderMarkFailure() { return {"$", "not valid JSON: a byte-order mark before the document"}; }

}  // namespace

std::optional<Snapshot> snapshotOrNothing(DecodeResult&& result) {
    if (auto* snapshot = std::get_if<Snapshot>(&result)) return std::move(*snapshot);
    return std::nullopt;
}

DecodeResult decodeSnapshot(std::string_view json, std::size_t paddingAvailable, const KeptItems& kept) {
    if (startsWithByteOrderMark(json)) return byteOrderMarkFailure();
    // A large document is read on demand straight into the records: the DOM's tape and strings would
    // weigh more than the document itself, on top of it and the records. Both readers accept the same
    // documents but word some reasons apart, so one rejected this way is read again the DOM's way, to
    // be refused as it always was.
    if (json.size() >= onDemandFrom) {
        DecodeResult result = decodeOnDemand(json, paddingAvailable, kept);
        if (std::holds_alternative<Snapshot>(result)) return result;
    }
    return decodeWithDom(json, paddingAvailable, kept);
}

std::optional<Snapshot> decodeSnapshotOrNothing(std::string_view json, std::size_t paddingAvailable) {
    return snapshotOrNothing(decodeSnapshot(json, paddingAvailable));
}

std::size_t decodePaddingBytes() { return simdjson::SIMDJSON_PADDING; }

}  // namespace kelda
