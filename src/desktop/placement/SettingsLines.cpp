/*
 * Splits settings text at line feeds and classifies each line by its first character that is not a
 * space, keeping the line as written beside the group or key name found in it, so that lines can
 * be matched by name and written back unchanged.
 */
#include "desktop/placement/SettingsLines.hpp"

#include <glib.h>

#include <algorithm>
#include <utility>

namespace kelda {

namespace {

// GKeyFile reads each line as a C string: what follows a NUL byte is not there.
std::string_view asRead(std::string_view text) { return text.substr(0, text.find('\0')); }

SettingsLine classify(std::string text) {
    std::string_view content = asRead(text);
    while (!content.empty() && g_ascii_isspace(content.front())) content.remove_prefix(1);
    if (content.empty() || content.front() == '#') return SettingsLine{std::move(text)};
    if (content.front() == '[') {
        const std::size_t close = content.find(']');
        if (close == std::string_view::npos) return SettingsLine{std::move(text)};
        // The name is copied out before text is moved, because content points into text.
        std::string name(content.substr(1, close - 1));
        return SettingsLine{std::move(text), SettingsLine::Kind::group, std::move(name)};
    }
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) return SettingsLine{std::move(text)};
    std::string_view key = content.substr(0, equals);
    while (!key.empty() && g_ascii_isspace(key.back())) key.remove_suffix(1);
    std::string name(key);
    return SettingsLine{std::move(text), SettingsLine::Kind::key, std::move(name)};
}

}  // namespace

std::string_view SettingsLine::read() const { return asRead(text); }

bool SettingsLine::blank() const {
    // An empty line counts as blank, and so does a lone carriage return; characters after a NUL
    // count here too.
    return std::ranges::all_of(text, [](char character) { return g_ascii_isspace(character); });
}

std::vector<SettingsLine> settingsLines(std::string_view text) {
    std::vector<SettingsLine> lines;
    for (std::size_t start = 0; start < text.size();) {
        // Without a final line feed, find gives npos and min cuts it to the end: "a\nb" gives two
        // lines, "a\n" one.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(classify(std::string(text.substr(start, end - start))));
        start = end + 1;
    }
    return lines;
}

}  // namespace kelda
