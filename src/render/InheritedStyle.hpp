#pragma once

#include <optional>

#include "platform/View.hpp"
#include "render/AxisGeometry.hpp"

namespace kelda::layout {

/// The text style in force when no font modifier is.
constexpr Font defaultFont{17, FontWeight::regular};

/// What a view inherits from the views around it; modifiers change it for everything inside them.
struct InheritedStyle {
    Font font = defaultFont;
    Color foreground;
    double tracking = 0;
    std::optional<int> lineLimit;
    double minimumScaleFactor = 1;
    /// The axis of the nearest enclosing stack, along which a spacer grows.
    Axis stackAxis = Axis::vertical;
};

/// What `view` changes in what its content inherits.
InheritedStyle within(const View& view, InheritedStyle inherited);

}  // namespace kelda::layout
