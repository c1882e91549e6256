#include "render/FakeTextMeasurer.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

namespace kelda::testing {

namespace {

/// Room for rounding when a line exactly as wide as the wrap width is compared with it.
constexpr double tolerance = 1e-9;

std::size_t codePoints(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

/// The pieces of `text` between the separators, empty ones included.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t end = text.find(separator); end != std::string_view::npos; end = text.find(separator, start)) {
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

/// The lines of one paragraph, each as its number of code points.
std::vector<std::size_t> wrap(std::string_view paragraph, double glyphAdvance, double wrapWidth) {
    const auto fitsWidth = [&](std::size_t glyphs) { return static_cast<double>(glyphs) * glyphAdvance <= wrapWidth + tolerance; };
    std::vector<std::size_t> lines;
    std::optional<std::size_t> open;  // the line being filled, in code points
    for (std::string_view word : split(paragraph, ' ')) {
        std::size_t length = codePoints(word);
        if (open && fitsWidth(*open + 1 + length)) {
            *open += 1 + length;
            continue;
        }
        if (open) lines.push_back(*open);
        // A word wider than the whole width is broken between its characters, at least one a line.
        const std::size_t perLine =
            std::max<std::size_t>(1, glyphAdvance > 0 ? static_cast<std::size_t>(std::floor((wrapWidth + tolerance) / glyphAdvance)) : length);
        while (length > perLine) {
            lines.push_back(perLine);
            length -= perLine;
        }
        open = length;
    }
    lines.push_back(open.value_or(0));
    return lines;
}

}  // namespace

TextMeasurement FakeTextMeasurer::measure(std::string_view text, const TextRun& run) const {
    ++calls_;
    const double glyphAdvance = advance(run);
    std::vector<std::size_t> lines;
    for (std::string_view paragraph : split(text, '\n')) {
        if (run.wrapWidth) {
            for (std::size_t line : wrap(paragraph, glyphAdvance, *run.wrapWidth)) lines.push_back(line);
        } else {
            lines.push_back(codePoints(paragraph));
        }
    }

    TextMeasurement measurement;
    if (run.maxLines && lines.size() > static_cast<std::size_t>(std::max(1, *run.maxLines))) {
        lines.resize(static_cast<std::size_t>(std::max(1, *run.maxLines)));
        measurement.truncated = true;
    }
    double width = 0;
    for (std::size_t line : lines) width = std::max(width, static_cast<double>(line) * glyphAdvance);
    if (run.wrapWidth && width > *run.wrapWidth + tolerance) {
        measurement.truncated = true;
        width = *run.wrapWidth;
    }
    measurement.lineCount = static_cast<int>(lines.size());
    measurement.size = Size{width, measurement.lineCount * lineHeight(run)};
    return measurement;
}

}  // namespace kelda::testing
