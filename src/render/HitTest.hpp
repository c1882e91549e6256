#pragma once

#include <optional>
#include <string>

#include "render/Geometry.hpp"
#include "render/LayoutBox.hpp"

namespace kelda {

/// The URL the host opens for a click at `point` on a tile whose content is laid out as `root`: the
/// innermost link under the point, drawn topmost where links overlap; elsewhere the tree's widget
/// URL; else nothing.
std::optional<std::string> hitTest(const LayoutBox& root, Point point);

/// The URL of the link under `point`, if a link lies there: where a pointer shows a hand.
std::optional<std::string> linkUrlAt(const LayoutBox& root, Point point);

}  // namespace kelda
