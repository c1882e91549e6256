#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace kelda {

/// The folder of the extension's resources (the seal image, the message catalogues): the
/// `KELDA_RESOURCES` folder when that is set and not empty; else the installed share folder beside
/// the running program, when it exists; else the build tree's resources.
std::filesystem::path bundleResourceDirectory();

/// The same choice from explicit inputs: `override` stands for `KELDA_RESOURCES` (empty counts as
/// unset) and `executable` for the running program (absent when it cannot be found).
std::filesystem::path bundleResourceDirectory(std::string_view override,
                                              const std::optional<std::filesystem::path>& executable);

}  // namespace kelda
