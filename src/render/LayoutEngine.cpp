#include "render/LayoutEngine.hpp"

#include <limits>

#include "render/AxisGeometry.hpp"
#include "render/InheritedStyle.hpp"
#include "render/LayoutPass.hpp"

namespace kelda {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

}  // namespace

Size LayoutEngine::sizeThatFits(const View& view, ProposedSize proposal) const {
    layout::LayoutPass pass(*measurer_, Size{proposal.width.value_or(infinity), proposal.height.value_or(infinity)});
    return pass.size(view, proposal, layout::InheritedStyle{});
}

LayoutBox LayoutEngine::layout(const View& view, Rect bounds, Color foreground) const {
    layout::LayoutPass pass(*measurer_, bounds.size());
    layout::InheritedStyle inherited;
    inherited.foreground = foreground;
    const ProposedSize proposal = layout::exactly(bounds.size());
    const Size chosen = pass.size(view, proposal, inherited);
    return pass.place(view, proposal, layout::aligned(chosen, bounds, Alignment::center()), inherited);
}

}  // namespace kelda
