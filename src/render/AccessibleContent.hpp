#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/View.hpp"
#include "render/Geometry.hpp"
#include "render/LayoutBox.hpp"

namespace kelda {

/// One thing on a face that a screen reader reads or a keyboard reaches.
struct AccessibleElement {
    /// A label is read; a link is reached by the keyboard too, and opens its URL.
    enum class Role { label, link };

    Role role = Role::label;
    /// Its texts as set, untruncated, said as one sentence.
    std::string name;
    /// Where it lies, in points from the tile's top-left corner.
    Rect frame;
    /// Where a link leads: its own URL, or the widget's for an element that opens what a click does.
    std::optional<std::string> url;
    /// The shape a link is drawn as, for a focus ring to follow; a plain rectangle when absent.
    std::optional<Shape> outline;

    bool operator==(const AccessibleElement&) const = default;
};

/// What a laid-out face says to assistive technology: its texts and links in reading order, with
/// decoration (images, shapes, what backgrounds draw behind) left out, the widget's own URL, and
/// what the widget says of itself as the keyboard comes to it.
struct AccessibleContent {
    std::vector<AccessibleElement> elements;
    std::optional<std::string> widgetUrl;
    std::optional<std::string> summary;

    bool operator==(const AccessibleContent&) const = default;
};

/// Reads the content off the same boxes a click is hit-tested against.
AccessibleContent accessibleContent(const LayoutBox& root);

}  // namespace kelda
