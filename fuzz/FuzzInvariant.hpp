#pragma once

#include <cstdio>
#include <cstdlib>

namespace kelda {

/// Stops the run when `holds` is false, naming the broken promise: the fuzzer keeps the input, and
/// the replay test fails on it, in release builds too where `assert` is compiled out.
inline void requireInvariant(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", promise);
    std::abort();
}

}  // namespace kelda
