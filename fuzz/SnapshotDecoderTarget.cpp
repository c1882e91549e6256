#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "app/SnapshotJson.hpp"
#include "fuzz/FuzzInvariant.hpp"
#include "fuzz/FuzzTargets.hpp"
#include "model/SnapshotDecoder.hpp"
#include "model/StreamReader.hpp"

namespace kelda {

namespace {

constexpr std::string_view jsonBlanks = " \t\n\r";

/// A member no field takes, holding an integer beyond 64 bits: the DOM cannot hold it, so a document
/// carrying it goes to the on-demand reader, which must then accept and build what the DOM would.
constexpr std::string_view bigIntegerMember = R"("fuzz_beyond_64_bits":123456789012345678901234567890)";

/// The document with `bigIntegerMember` first in its top-level object; nothing when it does not
/// start with an object.
std::optional<std::string> withBigIntegerMember(std::string_view document) {
    const auto open = document.find_first_not_of(jsonBlanks);
    if (open == std::string_view::npos || document[open] != '{') return std::nullopt;
    const auto next = document.find_first_not_of(jsonBlanks, open + 1);
    const bool emptyObject = next != std::string_view::npos && document[next] == '}';
    std::string widened(document.substr(0, open + 1));
    widened += bigIntegerMember;
    if (!emptyObject) widened += ',';
    widened += document.substr(open + 1);
    return widened;
}

/// The accepted snapshot, if any; the two readers may word and place their reasons differently.
const Snapshot* accepted(const DecodeResult& result) { return std::get_if<Snapshot>(&result); }

/// Few enough items kept that the seeds' lists run past them, none of the numbers.
constexpr KeptItems fewKept{.needsOk = 1, .numbers = 0, .todos = 2};

/// What decoding `json` with `fewKept` must give, when decoding it whole gave `whole`: the same
/// snapshot with its lists cut, or the same failure.
void requireCutAlike(std::string_view json, const DecodeResult& whole) {
    const DecodeResult cut = decodeSnapshot(json, 0, fewKept);
    const Snapshot* snapshot = accepted(whole);
    if (snapshot == nullptr) {
        requireInvariant(cut == whole, "a document rejected whole is rejected alike with fewer items kept");
        return;
    }
    Snapshot expected = *snapshot;
    if (expected.glance) {
        const auto keepFirst = [](auto& section, std::size_t count) {
            if (section && section->items && section->items->size() > count) section->items->resize(count);
        };
        keepFirst(expected.glance->needsOk, fewKept.needsOk);
        keepFirst(expected.glance->numbers, fewKept.numbers);
        keepFirst(expected.glance->todos, fewKept.todos);
    }
    requireInvariant(cut == DecodeResult(expected), "fewer items kept gives the first items of each list");
}

/// Decodes `json` as the host reads a large file, in pieces of a size taken from its length so that
/// tokens fall across the pieces' edges in ever other places.
DecodeResult decodeStreamed(std::string_view json, const KeptItems& kept) {
    const std::size_t piece = 1 + json.size() % 61;
    return decodeStreaming(
        [json, piece, offset = std::size_t{0}](std::span<char> buffer) mutable {
            const std::size_t size = std::min({piece, buffer.size(), json.size() - offset});
            json.copy(buffer.data(), size, offset);
            offset += size;
            return size;
        },
        kept);
}

/// What streaming `json` with `kept` must give, when decoding it whole with `kept` gave `whole`: the
/// same snapshot, or a failure (worded as it may be).
void requireStreamedAlike(std::string_view json, const KeptItems& kept, const DecodeResult& whole) {
    const DecodeResult streamed = decodeStreamed(json, kept);
    const Snapshot* byWhole = accepted(whole);
    requireInvariant((byWhole == nullptr) == (accepted(streamed) == nullptr),
                     "the streaming reader accepts exactly what the DOM accepts");
    requireInvariant(byWhole == nullptr || streamed == whole, "the streaming reader builds the same snapshot");
}

}  // namespace

void fuzzSnapshotDecoder(std::string_view input) {
    // The input lies in a buffer of exactly its size, so reading past its end is caught.
    const DecodeResult copied = decodeSnapshot(input);

    std::string padded(input);
    padded.resize(input.size() + decodePaddingBytes());
    const DecodeResult inPlace = decodeSnapshot(std::string_view(padded.data(), input.size()), decodePaddingBytes());
    requireInvariant(inPlace == copied, "a document decodes the same in place as copied");
    requireCutAlike(input, copied);
    requireStreamedAlike(input, {}, copied);
    requireStreamedAlike(input, fewKept, decodeSnapshot(input, 0, fewKept));

    if (const auto widened = withBigIntegerMember(input)) {
        const DecodeResult onDemand = decodeSnapshot(*widened);
        const Snapshot* byDom = accepted(copied);
        const Snapshot* byOnDemand = accepted(onDemand);
        requireInvariant((byDom == nullptr) == (byOnDemand == nullptr),
                         "the on-demand reader accepts exactly what the DOM accepts");
        requireInvariant(byDom == nullptr || *byDom == *byOnDemand, "both readers build the same snapshot");
        requireCutAlike(*widened, onDemand);
    }

    if (const Snapshot* snapshot = accepted(copied)) {
        const DecodeResult reread = decodeSnapshot(snapshotJson(*snapshot).dump());
        requireInvariant(reread == DecodeResult(*snapshot), "what inspect prints decodes to the same snapshot");
    }
}

}  // namespace kelda
