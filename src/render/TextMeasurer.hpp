#pragma once

#include <optional>
#include <string_view>

#include "platform/View.hpp"
#include "render/Geometry.hpp"

namespace kelda {

/// One text as it is set: the font (already scaled), the tracking added after each character, the
/// width it wraps in (none: a single line per paragraph, as wide as it needs), and the most lines it
/// may take before it is cut with a trailing ellipsis (none: no limit).
struct TextRun {
    Font font;
    double tracking = 0;
    std::optional<double> wrapWidth;
    std::optional<int> maxLines;
    bool operator==(const TextRun&) const = default;
};

/// What setting a text gave: its size, how many lines it took, and whether it was cut short.
struct TextMeasurement {
    Size size;
    int lineCount = 0;
    bool truncated = false;
    bool operator==(const TextMeasurement&) const = default;
};

/// Measures texts; layout works through this so its rules can be tested without fonts.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    /// Sets `text` with `run`: wrapped at word boundaries within the wrap width (breaking inside a
    /// word only when the word alone is wider), cut with an ellipsis after `maxLines` lines. The
    /// reported width never exceeds the wrap width.
    virtual TextMeasurement measure(std::string_view text, const TextRun& run) const = 0;
};

}  // namespace kelda
