#pragma once

#include <optional>

#include "platform/View.hpp"
#include "render/Geometry.hpp"

namespace kelda::layout {

/// The axis a stack lays its children along.
enum class Axis { horizontal, vertical };

/// Where a view sits on one axis of a larger box: a frame's or background's alignment on either
/// axis, a stack's across its own.
enum class AxisAlignment { start, center, end };

AxisAlignment onAxis(HorizontalAlignment alignment);
AxisAlignment onAxis(VerticalAlignment alignment);

// Lengths along and across an axis, so that one stack algorithm serves rows and columns. These run
// for every child a stack offers a length to, so they are inline.
inline double along(Size size, Axis axis) { return axis == Axis::horizontal ? size.width : size.height; }
inline double across(Size size, Axis axis) { return axis == Axis::horizontal ? size.height : size.width; }
inline std::optional<double> along(ProposedSize proposal, Axis axis) {
    return axis == Axis::horizontal ? proposal.width : proposal.height;
}
inline std::optional<double> across(ProposedSize proposal, Axis axis) {
    return axis == Axis::horizontal ? proposal.height : proposal.width;
}
inline Size sizeOn(Axis axis, double alongLength, double acrossLength) {
    return axis == Axis::horizontal ? Size{alongLength, acrossLength} : Size{acrossLength, alongLength};
}
inline ProposedSize proposalOn(Axis axis, std::optional<double> alongLength, std::optional<double> acrossLength) {
    return axis == Axis::horizontal ? ProposedSize{alongLength, acrossLength} : ProposedSize{acrossLength, alongLength};
}

/// The proposal of exactly `size`.
inline ProposedSize exactly(Size size) { return ProposedSize{size.width, size.height}; }

/// How much of `freeLength` goes before a view aligned by `alignment`: none, half or all of it.
double offset(double freeLength, AxisAlignment alignment);

/// Where a view of `size` sits inside `area` by `alignment` (outside it when it is larger).
Rect aligned(Size size, Rect area, Alignment alignment);

/// The smallest rectangle that covers both.
Rect united(Rect a, Rect b);

}  // namespace kelda::layout
