#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelda {

/// The room a text is set in, as far as it bounds what can show: the most lines it may take, the
/// width it wraps in and the height it stands in (each unbounded when absent), with the smallest
/// font size and tracking it may be set at.
struct TextRoom {
    std::optional<int> lines;
    std::optional<double> width;
    std::optional<double> height;
    double fontSize = 0;
    double tracking = 0;
};

/// What to set in place of a text, and whether its end was left out.
struct ShowableText {
    std::string text;
    bool cut = false;
    bool operator==(const ShowableText&) const = default;
};

/// What of `text` can show in `room`, set in its place: a face shows only a text's first lines, and
/// setting a text costs at least its length, for some texts (runs of newlines or tabs) its square.
/// Runs of spaces and tabs longer than a line is wide are shortened to that (the rest hangs past
/// the line's end, unseen); the text is cut a full line past the last line that can show, so what
/// is left still overflows and is cut with the ellipsis where the whole text would be. `stretch`
/// multiplies how much is kept, for a caller that finds the cut text did not overflow after all.
ShowableText showableText(std::string_view text, const TextRoom& room, double stretch = 1);

}  // namespace kelda
