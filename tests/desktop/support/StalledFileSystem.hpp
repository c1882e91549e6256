#pragma once

#include <cstddef>
#include <filesystem>
#include <thread>

namespace kelda::testing {

/// A file system whose storage has stalled, as a network or FUSE one does when its server goes
/// quiet: mounted through the kernel's FUSE device at a folder, it holds one file, glance.json, and
/// answers every question about it but never a read, until the reader is interrupted (as a signal
/// that ends it does). Needs the superuser; `mounted()` says whether it came up.
class StalledFileSystem {
public:
    StalledFileSystem(const std::filesystem::path& folder, std::size_t fileSize);
    ~StalledFileSystem();
    StalledFileSystem(const StalledFileSystem&) = delete;
    StalledFileSystem& operator=(const StalledFileSystem&) = delete;

    bool mounted() const { return device_ >= 0; }

private:
    void serve();

    std::filesystem::path folder_;
    std::size_t fileSize_;
    int device_ = -1;
    int stop_ = -1;
    std::thread server_;
};

}  // namespace kelda::testing
