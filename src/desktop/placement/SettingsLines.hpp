#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelda {

/// A line of host.ini, told apart the way GKeyFile tells lines apart.
struct SettingsLine {
    enum class Kind { comment, group, key };

    std::string text;
    /// Comments include blank lines, and lines GKeyFile would refuse.
    Kind kind = Kind::comment;
    /// The group's name on a group line, the key on a key line.
    std::string name;

    /// Whether the line holds nothing but white space.
    bool blank() const;

    /// The line as GKeyFile reads it, each line as a C string: what follows a NUL byte is not there.
    std::string_view read() const;
};

/// host.ini's `text` line by line, the first at index 0; the newline that ends the last line
/// opens no line of its own.
std::vector<SettingsLine> settingsLines(std::string_view text);

}  // namespace kelda
