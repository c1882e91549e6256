#pragma once

#include <optional>

namespace kelda {

/// A size in points.
struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

/// A point in points, from the tile's top-left corner, y growing downwards.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

/// An axis-aligned rectangle in points.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const Rect&) const = default;

    Size size() const { return {width, height}; }
    bool contains(Point point) const {
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }
};

/// What a parent offers a child: each axis a length (possibly infinite) or unspecified, which asks
/// for the child's ideal length.
struct ProposedSize {
    std::optional<double> width;
    std::optional<double> height;
    bool operator==(const ProposedSize&) const = default;
};

}  // namespace kelda
