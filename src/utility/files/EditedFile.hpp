#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace kelda {

/// Someone holds the file open for writing, or changed it at every try: the edit waits.
struct FileBusy {};

/// Why an edit was not saved, in words that follow "could not save <file>: ".
struct FileFault {
    std::string message;
};

/// What an edit makes of a file's text, given the text it holds now (absent when there is no file
/// yet): the text it is to hold, or why it is not to be edited.
using FileEdit = std::function<std::variant<std::string, FileFault>(const std::optional<std::string>& current)>;

/// Saves `edit` of the person's file at `path`, made on the file as it is, and returns what the file
/// then holds. It writes the file a symbolic link names and keeps the link, making the folders it
/// lies in (private to this user) where they are missing; the new file is written as `replaceFile`
/// writes, and should someone have replaced or written the file meanwhile, the edit is made again on
/// what they wrote. It writes nothing while someone holds the file open for writing (busy), nor over
/// a file `replaceFile` refuses, a file over `limit` bytes, or what is not a regular file; an edit
/// that changes nothing writes nothing.
std::variant<std::string, FileBusy, FileFault> saveEditedFile(const std::filesystem::path& path, std::size_t limit,
                                                              const FileEdit& edit);

}  // namespace kelda
