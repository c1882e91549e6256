#pragma once

#include <cairo.h>

#include "platform/View.hpp"
#include "render/Geometry.hpp"

namespace kelda {

/// Adds a rectangle with continuous corners to the context's path as a closed sub-path. Each corner
/// eases into its edges over about 1.53 × `cornerRadius`; where that would pass the middle of the
/// shorter side it eases in less, down to a plain quarter circle of at most half that side.
void appendContinuousRoundedRect(cairo_t* context, const Rect& bounds, double cornerRadius);

/// Adds the outline of `shape` filling `bounds` to the context's path as a closed sub-path: a circle is
/// the largest one centred in the bounds, a capsule has half-round ends.
void appendShapePath(cairo_t* context, const Shape& shape, const Rect& bounds);

}  // namespace kelda
