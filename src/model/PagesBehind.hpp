#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelda {

/// Hands the pages of a document that a reader has gone past back to the system: the on-demand
/// reader never looks back, and the records hold their own copies of what they need, so a large
/// document and its records are never held whole at once. Done in steps of a few pages at least,
/// each a system call.
class PagesBehind {
public:
    /// Releases from the first whole page of `bytes`, which the reader reads in place.
    explicit PagesBehind(std::string& bytes);

    /// Lets go of the whole pages before `position`, a place in the document.
    void releaseBefore(const char* position);

private:
    static constexpr std::ptrdiff_t step = 1 << 20;

    char* released_;
    const char* end_;
};

}  // namespace kelda
