#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelda::testing {

/// The whole of the file at `path`, byte for byte; empty when it cannot be read, as while it is
/// being replaced.
inline std::string readText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

/// Writes `text` in place as the file's whole content, making its folders first.
inline void writeText(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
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

/// Writes `text` in place into the file at `path` through a second name of it in the folder
/// `aside`, which a watch on the file's own folder does not see.
inline void writeBehindTheWatch(const std::filesystem::path& path, const std::filesystem::path& aside,
                                std::string_view text) {
    const auto alias = aside / ("alias-" + path.filename().string());
    std::filesystem::remove(alias);
    std::filesystem::create_hard_link(path, alias);
    writeText(alias, text);
}

}  // namespace kelda::testing
