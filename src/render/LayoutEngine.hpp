#pragma once

#include "platform/View.hpp"
#include "render/Geometry.hpp"
#include "render/LayoutBox.hpp"
#include "render/TextMeasurer.hpp"

namespace kelda {

/// Sizes and places a view tree: parents propose, children choose, parents place.
class LayoutEngine {
public:
    explicit LayoutEngine(const TextMeasurer& measurer) : measurer_(&measurer) {}

    /// The size `view` chooses for `proposal`, with `foreground` and the default text style in force.
    Size sizeThatFits(const View& view, ProposedSize proposal) const;

    /// Lays `view` out in `bounds`: it is proposed the bounds' size and placed at their top-left
    /// corner (centred when it chooses a different size), with `foreground` as the inherited colour.
    LayoutBox layout(const View& view, Rect bounds, Color foreground) const;

private:
    const TextMeasurer* measurer_;
};

}  // namespace kelda
