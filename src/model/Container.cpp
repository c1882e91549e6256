#include "model/Container.hpp"

#include <cstdlib>
#include <system_error>

#include "kelda/BuildSettings.hpp"

namespace kelda {

namespace {

std::optional<std::filesystem::path> environmentPath(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> dataHome() {
    // Relative XDG paths are invalid and ignored, as the base-directory rules say.
    if (auto xdg = environmentPath("XDG_DATA_HOME"); xdg && xdg->is_absolute()) return xdg;
    if (auto home = environmentPath("HOME")) return *home / ".local" / "share";
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> containerLocation() {
    if (auto directory = environmentPath("KELDA_CONTAINER")) return directory;
    auto base = dataHome();
    if (!base) return std::nullopt;
    return *base / appGroupIdentifier;
}

std::optional<std::filesystem::path> snapshotLocation() {
    auto directory = containerLocation();
    if (!directory) return std::nullopt;
    return *directory / snapshotFileName;
}

std::optional<std::filesystem::path> sharedContainer() {
    auto directory = containerLocation();
    if (!directory) return std::nullopt;
    std::error_code error;
    if (!std::filesystem::is_directory(*directory, error)) return std::nullopt;
    return directory;
}

}  // namespace kelda
