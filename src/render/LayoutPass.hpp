#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/View.hpp"
#include "render/AxisGeometry.hpp"
#include "render/Geometry.hpp"
#include "render/InheritedStyle.hpp"
#include "render/LayoutBox.hpp"
#include "render/LayoutCache.hpp"
#include "render/NodeKinds.hpp"
#include "render/TextMeasurer.hpp"

/// The pieces the layout engine is made of; nothing outside it uses them.
namespace kelda::layout {

/// The space between adjacent stack children when the stack names none.
constexpr double defaultSpacing = 8;

/// A stack's own settings, shared by the two stacks and by the content that lays out like one.
struct StackStyle {
    Axis axis = Axis::vertical;
    double spacing = defaultSpacing;
    AxisAlignment alignment = AxisAlignment::center;
};

/// What a stack worked out for its children: what it proposed to each, what each chose, and its
/// own size.
struct StackArrangement {
    std::vector<ProposedSize> proposals;
    std::vector<Size> sizes;
    Size size;
};

/// A text as set for one proposal.
struct TextLayout {
    PlacedText placed;
    TextMeasurement measurement;
};

/// One pass of layout: sizes are remembered per node, proposal and inherited style, so a stack
/// that asks its children several times (flexibility, then placing) sets each text only once.
/// Each kind of node is sized and placed here; stacks are arranged in StackLayout.cpp, texts set in
/// TextLayout.cpp.
class LayoutPass {
public:
    LayoutPass(const TextMeasurer& measurer, Size reach) : measurer_(measurer), reach_(reach) {}

    /// The size `view` chooses for `proposal`.
    Size size(const View& view, ProposedSize proposal, const InheritedStyle& outside);

    /// The boxes of `view`, which was proposed `proposal` and chose the size of `frame`.
    LayoutBox place(const View& view, ProposedSize proposal, Rect frame, const InheritedStyle& outside);

private:
    class Sizing;
    class Placing;

    /// Offers a stack's length to its children, least flexible first, each the remaining length
    /// divided by the children left, spacers last; across the axis every child gets the stack's proposal.
    StackArrangement arrange(const View& container, const StackStyle& style, ProposedSize proposal,
                             const InheritedStyle& outside);

    /// Places a stack's children (joining content's among them) in `frame` as `arrange` sized them.
    void placeStack(const View& container, const StackStyle& style, ProposedSize proposal, Rect frame,
                    const InheritedStyle& inherited, LayoutBox& box);

    /// Where the next item of a stack begins, for giving empty content a place in the tree.
    struct StackCursor {
        Axis axis;
        Point position;
    };

    /// Builds the boxes of `container`'s children from the placed stack items, keeping the nesting
    /// of joining content; its box covers its items, and empty content is a zero-sized box where
    /// it stands. Returns the area the children cover, if they placed any item.
    std::optional<Rect> assemble(const View& container, std::vector<LayoutBox>& itemBoxes, std::size_t& next,
                                 StackCursor& cursor, const InheritedStyle& inherited, std::vector<LayoutBox>& into);

    /// Sets a text for a proposal: at full size if it fits on its allowed lines and within the
    /// proposed height, else at the largest scale down to the minimum factor that fits; if none
    /// does, at the minimum factor, cut to the lines that fit in the proposed height.
    const TextLayout& textLayout(const View& view, const node::Text& text, ProposedSize proposal,
                                 const InheritedStyle& inherited);

    /// What of `text` to set for `proposal`: all of it, or as much as can show at the smallest run
    /// it may be set in, made sure to still overflow, so it is cut and ellipsized as the whole would be.
    std::string setText(const node::Text& text, ProposedSize proposal, const InheritedStyle& inherited,
                        const TextRun& smallest) const;

    const TextMeasurer& measurer_;
    /// The area laid out: what a text shows nothing beyond.
    Size reach_;
    LayoutCache<Size> sizes_;
    LayoutCache<TextLayout> texts_;
};

}  // namespace kelda::layout
