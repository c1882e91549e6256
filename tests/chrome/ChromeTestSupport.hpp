#pragma once

#include <filesystem>

#include "support/ScopedEnvironment.hpp"

namespace kelda::testing {

/// Points the extension's resource lookup at `folder` for the life of the object.
class ScopedResources {
public:
    explicit ScopedResources(const std::filesystem::path& folder) { environment_.set("KELDA_RESOURCES", folder.string()); }

private:
    ScopedEnvironment environment_;
};

}  // namespace kelda::testing
