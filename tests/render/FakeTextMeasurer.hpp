#pragma once

#include <string_view>

#include "render/TextMeasurer.hpp"

namespace kelda::testing {

/// Measures text without fonts: every code point is half the font size wide plus the tracking,
/// every line 1.2 × the font size tall. Wraps at spaces within the wrap width (inside a word only
/// when the word alone is wider) and cuts after the allowed lines. Counts its calls.
class FakeTextMeasurer final : public TextMeasurer {
public:
    TextMeasurement measure(std::string_view text, const TextRun& run) const override;

    /// How far one code point advances in `run`.
    static double advance(const TextRun& run) { return 0.5 * run.font.size + run.tracking; }
    /// How tall one line of `run` is.
    static double lineHeight(const TextRun& run) { return 1.2 * run.font.size; }

    /// How many texts were measured so far.
    int calls() const { return calls_; }

private:
    mutable int calls_ = 0;
};

}  // namespace kelda::testing
