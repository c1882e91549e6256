#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace kelda::testing {

/// Writes `text` as the file's whole content, making its folders first.
inline void writeText(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

/// Writes `text` aside in the file's own folder and renames it over, as most editors and the application save.
inline void renameOver(const std::filesystem::path& path, std::string_view text) {
    const std::filesystem::path aside = path.parent_path() / ("." + path.filename().string() + ".new");
    writeText(aside, text);
    std::filesystem::rename(aside, path);
}

/// Points the symbolic link at `target` the way `ln -sfn` does: a new link renamed over the old.
inline void repoint(const std::filesystem::path& link, const std::filesystem::path& target) {
    const std::filesystem::path aside = link.parent_path() / ("." + link.filename().string() + ".link");
    std::filesystem::create_symlink(target, aside);
    std::filesystem::rename(aside, link);
}

}  // namespace kelda::testing
