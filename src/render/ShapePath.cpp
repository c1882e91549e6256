#include "render/ShapePath.hpp"

#include <algorithm>
#include <array>
#include <numbers>

namespace kelda {

namespace {

/// A point near a corner: `along` back up the edge that leads into the corner, `across` down the
/// edge that leaves it, both in corner radii.
struct CornerPoint {
    double along;
    double across;
};

/// One piece of a corner: a straight line to `end`, or a cubic curve to it through the control points.
struct CornerSegment {
    CornerPoint control1;
    CornerPoint control2;
    CornerPoint end;
    bool curved;
};

/// A corner's outline, from where it leaves the incoming edge to where it joins the outgoing one.
struct CornerProfile {
    CornerPoint start;
    std::array<CornerSegment, 5> segments;
};

// How far along each edge a continuous corner reaches, in corner radii.
constexpr double continuousExtent = 1.52866483;

// A circular arc in the middle, entered and left through curves whose curvature grows gradually,
// so the edge flows into the corner without the kink in curvature a plain quarter circle has.
// Mirror-symmetric about the corner's diagonal.
constexpr CornerProfile continuousCorner{
    {continuousExtent, 0},
    {{
        {{1.08849299, 0}, {0.86840701, 0}, {0.66993427, 0.06549600}, true},
        {{}, {}, {0.63149399, 0.07491100}, false},
        {{0.37282392, 0.16905899}, {0.16905899, 0.37282392}, {0.07491100, 0.63149399}, true},
        {{}, {}, {0.06549600, 0.66993427}, false},
        {{0, 0.86840701}, {0, 1.08849299}, {0, continuousExtent}, true},
    }},
};

// A quarter circle in the same pieces, the easing ones shrunk to nothing, so that a corner with too
// little room to ease in can be blended towards it point by point.
constexpr double quarterCircleHandle = 1 - 0.55228475;
constexpr CornerProfile circularCorner{
    {1, 0},
    {{
        {{1, 0}, {1, 0}, {1, 0}, true},
        {{}, {}, {1, 0}, false},
        {{quarterCircleHandle, 0}, {0, quarterCircleHandle}, {0, 1}, true},
        {{}, {}, {0, 1}, false},
        {{0, 1}, {0, 1}, {0, 1}, true},
    }},
};

/// A corner of the rectangle with the directions of travel, clockwise on screen, into and out of it.
struct Corner {
    Point vertex;
    Point incoming;
    Point outgoing;
};

/// Draws one corner of `radius` in corner radii blended from the circular (0) to the continuous (1)
/// profile by `easing`.
void appendCorner(cairo_t* context, const Corner& corner, double radius, double easing) {
    const auto place = [&](CornerPoint circular, CornerPoint continuous) {
        const double along = (circular.along + easing * (continuous.along - circular.along)) * radius;
        const double across = (circular.across + easing * (continuous.across - circular.across)) * radius;
        return Point{corner.vertex.x + corner.outgoing.x * across - corner.incoming.x * along,
                     corner.vertex.y + corner.outgoing.y * across - corner.incoming.y * along};
    };
    const Point start = place(circularCorner.start, continuousCorner.start);
    cairo_line_to(context, start.x, start.y);
    for (std::size_t index = 0; index < continuousCorner.segments.size(); ++index) {
        const CornerSegment& circular = circularCorner.segments[index];
        const CornerSegment& continuous = continuousCorner.segments[index];
        const Point end = place(circular.end, continuous.end);
        if (!continuous.curved) {
            cairo_line_to(context, end.x, end.y);
            continue;
        }
        const Point control1 = place(circular.control1, continuous.control1);
        const Point control2 = place(circular.control2, continuous.control2);
        cairo_curve_to(context, control1.x, control1.y, control2.x, control2.y, end.x, end.y);
    }
}

}  // namespace

void appendContinuousRoundedRect(cairo_t* context, const Rect& bounds, double cornerRadius) {
    // Two corners share each side, so a corner may reach half the shorter side. Where easing in
    // would need more, the corner eases less, down to a quarter circle: a capsule keeps round ends.
    const double room = std::max(std::min(bounds.width, bounds.height), 0.0) / 2;
    const double radius = std::clamp(cornerRadius, 0.0, room);
    const double extent = std::min(continuousExtent * radius, room);
    const double easing = radius > 0 ? (extent / radius - 1) / (continuousExtent - 1) : 1;
    const double left = bounds.x;
    const double top = bounds.y;
    const double right = bounds.x + bounds.width;
    const double bottom = bounds.y + bounds.height;
    const std::array<Corner, 4> corners{{
        {{right, top}, {1, 0}, {0, 1}},
        {{right, bottom}, {0, 1}, {-1, 0}},
        {{left, bottom}, {-1, 0}, {0, -1}},
        {{left, top}, {0, -1}, {1, 0}},
    }};
    cairo_new_sub_path(context);
    for (const Corner& corner : corners) appendCorner(context, corner, radius, easing);
    cairo_close_path(context);
}

void appendShapePath(cairo_t* context, const Shape& shape, const Rect& bounds) {
    const double shorterSide = std::min(bounds.width, bounds.height);
    switch (shape.kind) {
    case ShapeKind::circle:
        cairo_new_sub_path(context);
        cairo_arc(context, bounds.x + bounds.width / 2, bounds.y + bounds.height / 2, std::max(shorterSide / 2, 0.0), 0,
                  2 * std::numbers::pi);
        cairo_close_path(context);
        return;
    case ShapeKind::capsule:
        appendContinuousRoundedRect(context, bounds, shorterSide / 2);
        return;
    case ShapeKind::roundedRectangle:
        appendContinuousRoundedRect(context, bounds, shape.cornerRadius);
        return;
    }
}

}  // namespace kelda
