#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "support/ScopedEnvironment.hpp"

namespace kelda::testing {

/// A fresh shared-container folder that KELDA_CONTAINER points at for the life of the object.
class TemporaryContainer {
public:
    TemporaryContainer() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelda-container-XXXXXX").string();
        directory_ = ::mkdtemp(pattern.data());
        environment_.set("KELDA_CONTAINER", directory_.string());
    }

    TemporaryContainer(const TemporaryContainer&) = delete;
    TemporaryContainer& operator=(const TemporaryContainer&) = delete;

    ~TemporaryContainer() {
        std::error_code ignored;
        std::filesystem::permissions(snapshotPath(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(directory_, ignored);
    }

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path snapshotPath() const { return directory_ / "glance.json"; }

    /// Writes `content` as the container's glance.json.
    void writeSnapshot(std::string_view content) const {
        std::ofstream file(snapshotPath(), std::ios::binary | std::ios::trunc);
        file.write(content.data(), static_cast<std::streamsize>(content.size()));
    }

private:
    std::filesystem::path directory_;
    ScopedEnvironment environment_;
};

}  // namespace kelda::testing
