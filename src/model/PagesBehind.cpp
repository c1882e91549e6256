#include "model/PagesBehind.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace kelda {

namespace {

const std::uintptr_t pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));

char* alignDown(const char* position) {
    return reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(position) & ~(pageSize - 1));
}

}  // namespace

PagesBehind::PagesBehind(std::string& bytes)
    : released_(alignDown(bytes.data() + pageSize - 1)), end_(bytes.data() + bytes.size()) {}

void PagesBehind::releaseBefore(const char* position) {
    char* const upTo = alignDown(std::min(position, end_));
    if (upTo - released_ < step) return;
    ::madvise(released_, static_cast<std::size_t>(upTo - released_), MADV_DONTNEED);
    released_ = upTo;
}

}  // namespace kelda
