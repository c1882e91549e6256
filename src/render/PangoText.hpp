#pragma once

#include <cairo.h>

#include <memory>
#include <vector>

#include "render/Geometry.hpp"
#include "render/LayoutBox.hpp"
#include "render/TextMeasurer.hpp"

namespace kelda {

/// Sets and draws text with Pango and HarfBuzz in the Inter font files, falling back to the
/// installed fonts for scripts Inter lacks. Hinting and glyph-position rounding are off, so what
/// is measured is what is drawn at any scale.
class PangoText final : public TextMeasurer {
public:
    PangoText();
    ~PangoText() override;
    PangoText(const PangoText&) = delete;
    PangoText& operator=(const PangoText&) = delete;

    TextMeasurement measure(std::string_view text, const TextRun& run) const override;

    /// Draws a placed text with its top-left corner at the frame's, in `color`.
    void draw(cairo_t* context, const PlacedText& text, const Rect& frame, const Color& color) const;

    /// Where each line of a placed text lies, for a text whose top-left corner is at the frame's.
    std::vector<Rect> lineFrames(const PlacedText& text, const Rect& frame) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kelda
