#pragma once

#include <span>
#include <string_view>

namespace kelda {

/// One fuzz target: what its input goes through, under the name of its corpus and regression
/// folders (fuzz/corpus/<name>, fuzz/regressions/<name>) and of its libFuzzer program (fuzz-<name>).
/// A target returns quietly or aborts; the libFuzzer programs and the replay test share the bodies.
struct FuzzTarget {
    std::string_view name;
    void (*run)(std::string_view input);
};

/// The input as a snapshot document: decoded unpadded and in place, read once more by the slower
/// on-demand reader, and printed and decoded again as `inspect` would print it; all must agree.
void fuzzSnapshotDecoder(std::string_view input);

/// The input as a hex colour, an app-link path and a 24-hour time, each whole.
void fuzzStyleText(std::string_view input);

/// The input as the snapshot file: every widget's face in each family it offers and both schemes,
/// built from the entry the provider would make and laid out on its tile with the real fonts.
void fuzzFaceLayout(std::string_view input);

/// The input as host.ini: read as the desktop host reads it, then each change the desktop makes
/// (a drag, a resize, a removal, an addition) written into it by the line editor and read back.
void fuzzHostSettings(std::string_view input);

/// Every target, in the order the fuzz script runs them.
std::span<const FuzzTarget> fuzzTargets();

}  // namespace kelda
