#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "desktop/placement/Placement.hpp"
#include "render/Geometry.hpp"

namespace kelda {

/// Points a widget keeps from the monitor's edges, and from other widgets where the host places it.
constexpr double arrangementMargin = 16;
/// The grid a dragged widget's distances from its anchored edges snap to.
constexpr double arrangementGrid = 8;

/// The most widgets the host places. A 1920 × 1080 screen holds 50 small tiles with their margins,
/// so this fills two; each costs a window and a drawn tile of about a megabyte, and past what
/// anyone can see, more would only make the start and every reload slower.
constexpr std::size_t placedWidgetsAtMost = 100;

/// The placements the desktop shows: the first `placedWidgetsAtMost` of them.
std::span<const Placement> placedOnDesktop(const std::vector<Placement>& placements);

/// Why the desktop leaves some of `placements` off, as a message naming the first group left off;
/// nothing when it places them all.
std::optional<std::string> leftOffDesktop(const std::vector<Placement>& placements);

/// Where `placement`'s tile stands on the desktop when its monitor's area is `monitor`.
Rect tileFrame(const Placement& placement, const Rect& monitor);

/// `placement` dragged so that its tile's top-left corner comes to `origin` on the monitor whose
/// area is `monitor`, anchored as before: its distances from the anchored edges snap to the grid,
/// a tile that comes within 24 points of an edge stands at the margin from it, and it stays on the
/// monitor.
Placement draggedPlacement(const Placement& placement, Point origin, const Rect& monitor);

/// `placement` moved to the first spot on the monitor whose area is `monitor` that keeps the
/// margin from its edges and from every rectangle of `taken`, snug against them: down the right
/// edge first, then column by column to the left, anchored top-right. Nothing when no spot is left.
std::optional<Placement> firstFreeSpot(Placement placement, const Rect& monitor, const std::vector<Rect>& taken);

}  // namespace kelda
