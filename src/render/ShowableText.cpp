#include "render/ShowableText.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kelda {

namespace {

// No glyph advances less than this share of its font size, save the invisible ones; the narrowest
// in the fonts we set (hair spaces, thin punctuation) take several times as much.
constexpr double narrowestAdvancePerSize = 0.05;
// No line is shorter than this share of its font size; the fonts we set take more than twice as much.
constexpr double shortestLinePerSize = 0.5;
// Per line, room for the character that ends it (a newline, a break inside a word) and for the
// marks of a cluster that straddles the line's end.
constexpr double lineSlack = 4;

bool continuesCodePoint(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

/// How many code points can show on one line of `room`, and on how many lines; none when unbounded.
struct Reach {
    double perLine;
    double lines;
};

std::optional<Reach> reachOf(const TextRoom& room) {
    const double advance = narrowestAdvancePerSize * room.fontSize + std::min(room.tracking, 0.0);
    const double lineHeight = shortestLinePerSize * room.fontSize;
    if (!room.width || !(advance > 0) || !(lineHeight > 0)) return std::nullopt;
    std::optional<double> lines = room.lines;
    if (room.height) {
        const double fitting = std::floor(std::max(*room.height, 0.0) / lineHeight) + 1;
        lines = lines ? std::min(*lines, fitting) : fitting;
    }
    if (!lines) return std::nullopt;
    return Reach{std::floor(std::max(*room.width, 0.0) / advance) + lineSlack, std::max(*lines, 1.0)};
}

}  // namespace

ShowableText showableText(std::string_view text, const TextRoom& room, double stretch) {
    const auto reach = reachOf(room);
    const auto length = static_cast<double>(text.size());
    if (!reach || !(reach->perLine * stretch < length)) return {std::string(text), false};
    const auto runLimit = static_cast<std::size_t>(reach->perLine * stretch);
    // One line past the last that can show: the text then overflows wherever the whole text does.
    const auto kept = static_cast<std::size_t>(std::min((reach->lines + 1) * reach->perLine * stretch, length));

    ShowableText showable;
    std::size_t codePoints = 0;
    std::size_t run = 0;
    for (const char byte : text) {
        if (!continuesCodePoint(byte)) {
            if (codePoints == kept) {
                showable.cut = true;
                break;
            }
            run = byte == ' ' || byte == '\t' ? run + 1 : 0;
            if (run > runLimit) continue;
            ++codePoints;
        }
        showable.text += byte;
    }
    return showable;
}

}  // namespace kelda
