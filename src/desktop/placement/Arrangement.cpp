#include "desktop/placement/Arrangement.hpp"

#include <algorithm>
#include <cmath>

#include "desktop/base/QuotedText.hpp"
#include "render/WidgetTile.hpp"

namespace kelda {

namespace {

// A tile dragged this close to an edge is taken to be meant at the margin from it.
constexpr double edgeReach = arrangementMargin + arrangementGrid;

bool fromRight(Anchor anchor) { return anchor == Anchor::topRight || anchor == Anchor::bottomRight; }

bool fromBottom(Anchor anchor) { return anchor == Anchor::bottomLeft || anchor == Anchor::bottomRight; }

/// One axis of a drop: `distance` from the anchored edge, where `room` is the largest distance
/// that keeps the tile on the monitor.
double snappedDistance(double distance, double room) {
    double snapped = std::round(distance / arrangementGrid) * arrangementGrid;
    if (distance < edgeReach) snapped = arrangementMargin;
    if (room - distance < edgeReach) snapped = room - arrangementMargin;
    return std::clamp(snapped, 0.0, std::max(room, 0.0));
}

/// Whether two tiles stand closer together than the margin.
bool crowds(const Rect& tile, const Rect& other) {
    return tile.x < other.x + other.width + arrangementMargin && other.x < tile.x + tile.width + arrangementMargin &&
           tile.y < other.y + other.height + arrangementMargin && other.y < tile.y + tile.height + arrangementMargin;
}

}  // namespace

std::span<const Placement> placedOnDesktop(const std::vector<Placement>& placements) {
    return std::span(placements).first(std::min(placements.size(), placedWidgetsAtMost));
}

std::optional<std::string> leftOffDesktop(const std::vector<Placement>& placements) {
    if (placements.size() <= placedWidgetsAtMost) return std::nullopt;
    const std::size_t after = placements.size() - placedWidgetsAtMost - 1;
    const std::string others =
        after == 0 ? "" : " and the " + std::to_string(after) + (after == 1 ? " group" : " groups") + " after it";
    return "[" + quotedText(placements[placedWidgetsAtMost].group) + "]" + others +
           ": left off the desktop, which holds " + std::to_string(placedWidgetsAtMost) + " widgets at most";
}

Rect tileFrame(const Placement& placement, const Rect& monitor) {
    const Size tile = widgetTile(placement.family).size;
    const Point origin = windowOrigin(placement, tile, monitor);
    return Rect{origin.x, origin.y, tile.width, tile.height};
}

Placement draggedPlacement(const Placement& placement, Point origin, const Rect& monitor) {
    const Size tile = widgetTile(placement.family).size;
    const double roomX = monitor.width - tile.width;
    const double roomY = monitor.height - tile.height;
    const double left = origin.x - monitor.x;
    const double top = origin.y - monitor.y;
    Placement dropped = placement;
    dropped.x = snappedDistance(fromRight(placement.anchor) ? roomX - left : left, roomX);
    dropped.y = snappedDistance(fromBottom(placement.anchor) ? roomY - top : top, roomY);
    return dropped;
}

std::optional<Placement> firstFreeSpot(Placement placement, const Rect& monitor, const std::vector<Rect>& taken) {
    const Size tile = widgetTile(placement.family).size;
    // Where a free spot can be snug: at the margin from the monitor's edges or from a tile already there.
    std::vector<double> fromRight{arrangementMargin};
    std::vector<double> fromTop{arrangementMargin};
    for (const Rect& other : taken) {
        fromRight.push_back(monitor.x + monitor.width - other.x + arrangementMargin);
        fromTop.push_back(other.y + other.height - monitor.y + arrangementMargin);
    }
    std::ranges::sort(fromRight);
    std::ranges::sort(fromTop);
    placement.anchor = Anchor::topRight;
    for (const double x : fromRight) {
        if (x < arrangementMargin || x + tile.width + arrangementMargin > monitor.width) continue;
        for (const double y : fromTop) {
            if (y < arrangementMargin || y + tile.height + arrangementMargin > monitor.height) continue;
            placement.x = x;
            placement.y = y;
            const Rect frame = tileFrame(placement, monitor);
            if (std::ranges::none_of(taken, [&](const Rect& other) { return crowds(frame, other); })) {
                return placement;
            }
        }
    }
    return std::nullopt;
}

}  // namespace kelda
