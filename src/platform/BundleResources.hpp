#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace kelda {

/// The running program's own file, read from /proc/self/exe; absent when that cannot be read.
std::optional<std::filesystem::path> runningProgram();

/// The folder of the extension's resources (the seal image): the `KELDA_RESOURCES` folder when that
/// is set and not empty; else `<prefix>/share/kelda-widgets` beside an installed
/// `<prefix>/bin/kelda-widgets` or desktop host program, when it exists; else `resources` in the build
/// folder that holds the running program; else none, and the seal is drawn without its image.
std::optional<std::filesystem::path> bundleResourceDirectory();

/// The same choice from explicit inputs: `override` stands for `KELDA_RESOURCES` (empty counts as
/// unset) and `executable` for the running program (absent when it cannot be found).
std::optional<std::filesystem::path> bundleResourceDirectory(std::string_view override,
                                                             const std::optional<std::filesystem::path>& executable);

/// The folder holding `<lang>/LC_MESSAGES/kelda-widgets.mo`: `locale` inside the `KELDA_RESOURCES`
/// folder when that is set; else the installed `<prefix>/share/locale`; else the build folder's
/// `resources/locale`; else none, and the texts stay English.
std::optional<std::filesystem::path> messageCatalogueDirectory();

/// The same choice from explicit inputs, as for bundleResourceDirectory.
std::optional<std::filesystem::path> messageCatalogueDirectory(
    std::string_view override, const std::optional<std::filesystem::path>& executable);

}  // namespace kelda
