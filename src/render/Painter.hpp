#pragma once

#include <cairo.h>

#include <vector>

#include "render/LayoutBox.hpp"
#include "render/PangoText.hpp"
#include "render/ReducedImageCache.hpp"

namespace kelda {

/// How texts are drawn: as they read, or as placeholders draw them, each line a rounded bar of its
/// size in the text's colour at low opacity.
enum class TextStyle { shown, redacted };

/// Draws laid-out view trees with Cairo, in the points of the context's user space. Like the text
/// it draws with, one painter serves one thread at a time.
class Painter {
public:
    explicit Painter(const PangoText& text) : text_(&text) {}

    /// Draws `root` and everything under it, back to front.
    void paint(cairo_t* context, const LayoutBox& root, TextStyle style = TextStyle::shown) const;

private:
    /// Draws `box` and everything under it with `font` in force for its symbols.
    void paint(cairo_t* context, const LayoutBox& box, const Font& font, TextStyle style) const;

    /// Draws each line of a text as a rounded bar.
    void paintRedacted(cairo_t* context, const LayoutBox& box) const;

    const PangoText* text_;
    mutable ReducedImageCache reducedImages_;
};

/// The children of `box` that are drawn, back to front: a background's view behind comes before the
/// view it backs, and a container background's view behind is left to the host.
std::vector<const LayoutBox*> drawnChildren(const LayoutBox& box);

}  // namespace kelda
