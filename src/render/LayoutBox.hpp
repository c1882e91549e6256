#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/View.hpp"
#include "render/Geometry.hpp"
#include "render/TextMeasurer.hpp"

namespace kelda {

/// A text placed by layout, with exactly the run it was measured with, so drawing matches.
struct PlacedText {
    std::string text;  // as set: the start of the shown text that can show, or all of it
    TextRun run;
    bool operator==(const PlacedText&) const = default;
};

/// One view after layout: where it sits and what it inherited, with its children in tree order.
/// Modifiers keep their boxes, so every node of the view tree has exactly one box.
struct LayoutBox {
    /// The node this box lays out; points into the tree, which must outlive the box.
    const View* view = nullptr;
    /// Where the view sits, in points from the tile's top-left corner.
    Rect frame;
    /// The foreground colour in force here (for texts and system images).
    Color foreground;
    /// Set for text nodes only.
    std::optional<PlacedText> text;
    std::vector<LayoutBox> children;
};

}  // namespace kelda
