#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/View.hpp"
#include "render/Geometry.hpp"
#include "render/LayoutBox.hpp"

namespace kelda {

/// One thing on a face that a screen reader reads or a keyboard reaches.
struct AccessibleElement {
    enum class Role { label, link };

    Role role = Role::label;
    /// A label's text as set, untruncated; a link's texts joined with ", ".
    std::string name;
    /// Where it lies, in points from the tile's top-left corner.
    Rect frame;
    /// Where a link leads.
    std::optional<std::string> url;
    /// The shape a link is drawn as, for a focus ring to follow; a plain rectangle when absent.
    std::optional<Shape> outline;

    bool operator==(const AccessibleElement&) const = default;
};

/// What a laid-out face says to assistive technology: its texts and links in reading order, with
/// decoration (images, shapes, what backgrounds draw behind) left out, and the widget's own URL.
struct AccessibleContent {
    std::vector<AccessibleElement> elements;
    std::optional<std::string> widgetUrl;

    bool operator==(const AccessibleContent&) const = default;
};

/// Reads the content off the same boxes a click is hit-tested against.
AccessibleContent accessibleContent(const LayoutBox& root);

}  // namespace kelda
