#include "platform/BundleResources.hpp"

#include <cstdlib>
#include <system_error>

#include "kelda/BuildSettings.hpp"

namespace kelda {

namespace {

std::string_view resourceOverride() {
    const char* override = std::getenv("KELDA_RESOURCES");
    return override == nullptr ? "" : override;
}

/// `<prefix>` when `executable` is an installed `<prefix>/bin/kelda-widgets`, or the desktop host
/// program in its folder under `<prefix>/libexec`, told by the share folder the installation puts
/// beside them; any prefix, a DESTDIR or an unpacked package qualifies.
std::optional<std::filesystem::path> installationPrefix(const std::optional<std::filesystem::path>& executable) {
    if (!executable) return std::nullopt;
    const std::filesystem::path folder = executable->parent_path();
    const std::filesystem::path prefix = executable->filename() == hostProgramName
                                             ? (folder / installedPrefixFromHost).lexically_normal()
                                             : folder.parent_path();
    std::error_code error;
    if (!std::filesystem::is_directory(prefix / "share" / "kelda-widgets", error)) return std::nullopt;
    return prefix;
}

/// The build folder that holds `executable`, told by the CMakeCache.txt at its top: a program run
/// where it was built takes the build folder's resources, found from its own file rather than from a
/// path compiled in, which would name a build tree on every machine the program is copied to.
std::optional<std::filesystem::path> buildFolder(const std::optional<std::filesystem::path>& executable) {
    if (!executable) return std::nullopt;
    std::error_code error;
    for (std::filesystem::path folder = executable->parent_path(); folder.has_relative_path();
         folder = folder.parent_path()) {
        if (std::filesystem::is_regular_file(folder / "CMakeCache.txt", error)) return folder;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> runningProgram() {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return executable;
}

std::optional<std::filesystem::path> bundleResourceDirectory() {
    return bundleResourceDirectory(resourceOverride(), runningProgram());
}

std::optional<std::filesystem::path> bundleResourceDirectory(std::string_view override,
                                                             const std::optional<std::filesystem::path>& executable) {
    if (!override.empty()) return override;
    if (const auto prefix = installationPrefix(executable)) return *prefix / "share" / "kelda-widgets";
    if (const auto build = buildFolder(executable)) return *build / "resources";
    return std::nullopt;
}

std::optional<std::filesystem::path> messageCatalogueDirectory() {
    return messageCatalogueDirectory(resourceOverride(), runningProgram());
}

std::optional<std::filesystem::path> messageCatalogueDirectory(
    std::string_view override, const std::optional<std::filesystem::path>& executable) {
    if (!override.empty()) return std::filesystem::path(override) / "locale";
    // Installed catalogues live where every program's do, so that translators' tools find them.
    if (const auto prefix = installationPrefix(executable)) return *prefix / "share" / "locale";
    if (const auto build = buildFolder(executable)) return *build / "resources" / "locale";
    return std::nullopt;
}

}  // namespace kelda
