/*
 * Handles both directions of layout for padding and frame nodes: first the proposal passed down to
 * the content, then the size or origin that follows from what the content chose. The functions
 * keep no state and treat width and height independently. For a flexible frame the two steps are
 * linked, since `frameSize` takes the result of `childProposal` as `inner`.
 */
#include "render/PaddingAndFrames.hpp"

#include <algorithm>

namespace kelda::layout {

namespace {

double insetOf(bool applies, const node::Padding& padding) { return applies ? padding.amount : 0; }
double horizontalInsets(const node::Padding& padding) {
    return insetOf(padding.edges.leading, padding) + insetOf(padding.edges.trailing, padding);
}
double verticalInsets(const node::Padding& padding) {
    return insetOf(padding.edges.top, padding) + insetOf(padding.edges.bottom, padding);
}

std::optional<double> flexibleProposal(std::optional<double> proposed, std::optional<double> minimum,
                                       std::optional<double> ideal, std::optional<double> maximum) {
    // The ideal is returned as it stands, without being clamped to the bounds.
    if (!proposed) return ideal;
    double length = *proposed;
    if (maximum) length = std::min(length, *maximum);
    if (minimum) length = std::max(length, *minimum);
    return length;
}

// With no proposal, `value_or` substitutes the content's own length, so the bounds merely clamp
// it. Otherwise a minimum lets the frame shrink below its content, and a maximum lets it grow:
// content 50 with 30 proposed and minimum 20 gives 30; content 50 with 100 proposed and maximum
// 200 gives 100.
double flexibleLength(double content, std::optional<double> proposed, std::optional<double> minimum,
                      std::optional<double> maximum) {
    double length = content;
    if (minimum) length = std::max(*minimum, std::min(length, proposed.value_or(length)));
    if (maximum) length = std::min(*maximum, std::max(length, proposed.value_or(length)));
    return length;
}

}  // namespace

ProposedSize inset(ProposedSize proposal, const node::Padding& padding) {
    const auto shrink = [](std::optional<double> length, double insets) -> std::optional<double> {
        if (!length) return std::nullopt;
        // Insets of 20 in a proposal of 12 leave 0, yet `padded` still adds all 20, so the result
        // can exceed the proposal.
        return std::max(0.0, *length - insets);
    };
    return ProposedSize{shrink(proposal.width, horizontalInsets(padding)),
                        shrink(proposal.height, verticalInsets(padding))};
}

Size padded(Size content, const node::Padding& padding) {
    return Size{content.width + horizontalInsets(padding), content.height + verticalInsets(padding)};
}

Point contentOrigin(Rect frame, const node::Padding& padding) {
    return Point{frame.x + insetOf(padding.edges.leading, padding), frame.y + insetOf(padding.edges.top, padding)};
}

ProposedSize childProposal(const node::Frame& frame, ProposedSize proposal) {
    return ProposedSize{frame.width ? frame.width : proposal.width, frame.height ? frame.height : proposal.height};
}

ProposedSize childProposal(const node::FlexibleFrame& frame, ProposedSize proposal) {
    return ProposedSize{flexibleProposal(proposal.width, frame.minWidth, frame.idealWidth, frame.maxWidth),
                        flexibleProposal(proposal.height, frame.minHeight, frame.idealHeight, frame.maxHeight)};
}

Size frameSize(const node::Frame& frame, Size content) {
    return Size{frame.width.value_or(content.width), frame.height.value_or(content.height)};
}

Size frameSize(const node::FlexibleFrame& frame, ProposedSize inner, Size content) {
    return Size{flexibleLength(content.width, inner.width, frame.minWidth, frame.maxWidth),
                flexibleLength(content.height, inner.height, frame.minHeight, frame.maxHeight)};
}

}  // namespace kelda::layout
