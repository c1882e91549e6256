#include "host/BundleResources.hpp"

#include <cstdlib>
#include <system_error>

#include "kelda/BuildSettings.hpp"

namespace kelda {

std::filesystem::path bundleResourceDirectory() {
    const char* override = std::getenv("KELDA_RESOURCES");
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return bundleResourceDirectory(override == nullptr ? "" : override,
                                   error ? std::nullopt : std::optional(std::move(executable)));
}

std::filesystem::path bundleResourceDirectory(std::string_view override,
                                              const std::optional<std::filesystem::path>& executable) {
    if (!override.empty()) return override;
    if (executable) {
        // Installed as <prefix>/bin/kelda-widgets with the resources in <prefix>/share.
        std::filesystem::path installed = executable->parent_path().parent_path() / "share" / "kelda-widgets";
        std::error_code error;
        if (std::filesystem::is_directory(installed, error)) return installed;
    }
    return buildResourceDirectory;
}

}  // namespace kelda
