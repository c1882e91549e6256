#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace kelda::testing {

/// Points the extension's resource lookup at `folder` for the life of the object.
class ScopedResources {
public:
    explicit ScopedResources(const std::filesystem::path& folder) {
        if (const char* previous = std::getenv("KELDA_RESOURCES")) previous_ = previous;
        ::setenv("KELDA_RESOURCES", folder.c_str(), 1);
    }
    ScopedResources(const ScopedResources&) = delete;
    ScopedResources& operator=(const ScopedResources&) = delete;
    ~ScopedResources() {
        if (previous_) {
            ::setenv("KELDA_RESOURCES", previous_->c_str(), 1);
        } else {
            ::unsetenv("KELDA_RESOURCES");
        }
    }

private:
    std::optional<std::string> previous_;
};

}  // namespace kelda::testing
