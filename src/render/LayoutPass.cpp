#include "render/LayoutPass.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <variant>

#include "render/PaddingAndFrames.hpp"

namespace kelda::layout {

namespace {

/// What a shape, a colour or a resizable image takes on an axis proposed nothing.
constexpr double defaultShapeLength = 10;
/// A system image's glyph box, as a fraction of the font size: the icons in our faces are about
/// as tall as the font's size and a little narrower.
constexpr double systemImageWidthPerSize = 0.8;
constexpr double systemImageHeightPerSize = 1.0;

StackStyle styleOf(const node::VStack& stack) {
    return StackStyle{Axis::vertical, stack.spacing.value_or(defaultSpacing), onAxis(stack.alignment)};
}

StackStyle styleOf(const node::HStack& stack) {
    return StackStyle{Axis::horizontal, stack.spacing.value_or(defaultSpacing), onAxis(stack.alignment)};
}

/// The style that joining content takes when no stack encloses it.
constexpr StackStyle looseContentStyle{Axis::vertical, defaultSpacing, AxisAlignment::center};

/// The content a modifier wraps; one made without content has none.
const View* contentOf(const View& view) { return view.children().empty() ? nullptr : &view.children().front(); }

}  // namespace

/// The size a node chooses, with what it inherits already applied: one function for each kind of
/// node, so that a kind added to the view tree does not compile until layout sizes it. A modifier
/// made without content is zero-sized.
class LayoutPass::Sizing {
public:
    Sizing(LayoutPass& pass, const View& view, ProposedSize proposal, const InheritedStyle& inherited)
        : pass_(pass), view_(view), proposal_(proposal), inherited_(inherited) {}

    Size operator()(const node::Text& text) const {
        return pass_.textLayout(view_, text, proposal_, inherited_).measurement.size;
    }
    Size operator()(const node::ResourceImage& image) const {
        return Size{static_cast<double>(image.image.width()), static_cast<double>(image.image.height())};
    }
    Size operator()(const node::SystemImage&) const {
        return Size{systemImageWidthPerSize * inherited_.font.size, systemImageHeightPerSize * inherited_.font.size};
    }
    Size operator()(const node::ShapeView&) const { return wholeProposal(); }
    Size operator()(const node::ColorView&) const { return wholeProposal(); }
    Size operator()(const node::Spacer& spacer) const {
        const Axis axis = inherited_.stackAxis;
        const double length = std::max(spacer.minLength, along(proposal_, axis).value_or(spacer.minLength));
        return sizeOn(axis, length, 0);
    }

    Size operator()(const node::VStack& stack) const { return stacked(styleOf(stack)); }
    Size operator()(const node::HStack& stack) const { return stacked(styleOf(stack)); }
    template <JoiningContent Kind>
    Size operator()(const Kind&) const {
        return stacked(looseContentStyle);
    }

    Size operator()(const node::Resizable&) const {
        const View* image = contentOf(view_);
        if (!image) return Size{};
        // Stretched to the proposal; an axis proposed nothing keeps the image's own length.
        if (proposal_.width && proposal_.height) return Size{*proposal_.width, *proposal_.height};
        const Size natural = pass_.size(*image, ProposedSize{}, inherited_);
        return Size{proposal_.width.value_or(natural.width), proposal_.height.value_or(natural.height)};
    }
    Size operator()(const node::Padding& padding) const {
        const View* content = contentOf(view_);
        if (!content) return Size{};
        return padded(pass_.size(*content, inset(proposal_, padding), inherited_), padding);
    }
    Size operator()(const node::Frame& frame) const {
        const View* content = contentOf(view_);
        if (!content) return Size{};
        return frameSize(frame, pass_.size(*content, childProposal(frame, proposal_), inherited_));
    }
    Size operator()(const node::FlexibleFrame& frame) const {
        const View* content = contentOf(view_);
        if (!content) return Size{};
        const ProposedSize inner = childProposal(frame, proposal_);
        return frameSize(frame, inner, pass_.size(*content, inner, inherited_));
    }

    // These take their content's size: an empty view has none.
    Size operator()(const node::Background&) const { return contentSize(); }
    Size operator()(const node::ContainerBackground&) const { return contentSize(); }
    Size operator()(const node::Link&) const { return contentSize(); }
    Size operator()(const node::WidgetUrl&) const { return contentSize(); }
    template <StylingModifier Kind>
    Size operator()(const Kind&) const {
        return contentSize();
    }
    Size operator()(const node::Empty&) const { return contentSize(); }

private:
    Size wholeProposal() const {
        return Size{proposal_.width.value_or(defaultShapeLength), proposal_.height.value_or(defaultShapeLength)};
    }
    Size stacked(const StackStyle& style) const { return pass_.arrange(view_, style, proposal_, inherited_).size; }
    Size contentSize() const {
        const View* content = contentOf(view_);
        return content ? pass_.size(*content, proposal_, inherited_) : Size{};
    }

    LayoutPass& pass_;
    const View& view_;
    ProposedSize proposal_;
    const InheritedStyle& inherited_;
};

/// Places a node's content in the node's frame, with what it inherits already applied: one function
/// for each kind of node, as for sizing. A modifier made without content places nothing.
class LayoutPass::Placing {
public:
    Placing(LayoutPass& pass, const View& view, ProposedSize proposal, const InheritedStyle& inherited,
            LayoutBox& box)
        : pass_(pass), view_(view), proposal_(proposal), inherited_(inherited), box_(box) {}

    void operator()(const node::Text& text) const {
        box_.text = pass_.textLayout(view_, text, proposal_, inherited_).placed;
    }

    void operator()(const node::VStack& stack) const { stacked(styleOf(stack)); }
    void operator()(const node::HStack& stack) const { stacked(styleOf(stack)); }
    template <JoiningContent Kind>
    void operator()(const Kind&) const {
        stacked(looseContentStyle);
    }

    void operator()(const node::Padding& padding) const {
        const View* content = contentOf(view_);
        if (!content) return;
        const ProposedSize inner = inset(proposal_, padding);
        const Size contentSize = pass_.size(*content, inner, inherited_);
        const Point origin = contentOrigin(box_.frame, padding);
        box_.children.push_back(
            pass_.place(*content, inner, Rect{origin.x, origin.y, contentSize.width, contentSize.height}, inherited_));
    }
    void operator()(const node::Frame& frame) const { alignedContent(childProposal(frame, proposal_), frame.alignment); }
    void operator()(const node::FlexibleFrame& frame) const {
        alignedContent(childProposal(frame, proposal_), frame.alignment);
    }
    void operator()(const node::Background& background) const { backed(background.alignment); }
    // The host draws the view behind over the whole tile; here it gets the area this view was given.
    void operator()(const node::ContainerBackground& background) const { backed(background.alignment); }

    // The rest leave their place to their children, if any: a leaf has none, and the content of a
    // link, a widget URL, a resizable image or a styling modifier takes exactly its place.
    void operator()(const node::ResourceImage&) const { childrenInPlace(); }
    void operator()(const node::SystemImage&) const { childrenInPlace(); }
    void operator()(const node::ShapeView&) const { childrenInPlace(); }
    void operator()(const node::ColorView&) const { childrenInPlace(); }
    void operator()(const node::Spacer&) const { childrenInPlace(); }
    void operator()(const node::Empty&) const { childrenInPlace(); }
    void operator()(const node::Link&) const { childrenInPlace(); }
    void operator()(const node::WidgetUrl&) const { childrenInPlace(); }
    void operator()(const node::Resizable&) const { childrenInPlace(); }
    template <StylingModifier Kind>
    void operator()(const Kind&) const {
        childrenInPlace();
    }

private:
    void stacked(const StackStyle& style) const {
        pass_.placeStack(view_, style, proposal_, box_.frame, inherited_, box_);
    }

    void alignedContent(ProposedSize proposal, Alignment alignment) const {
        if (const View* content = contentOf(view_)) placeAligned(*content, proposal, alignment);
    }

    void backed(Alignment alignment) const {
        const std::vector<View>& children = view_.children();
        if (children.empty()) return;
        box_.children.push_back(pass_.place(children[0], proposal_, box_.frame, inherited_));
        if (children.size() > 1) placeAligned(children[1], exactly(box_.frame.size()), alignment);
    }

    void childrenInPlace() const {
        for (const View& child : view_.children()) {
            box_.children.push_back(pass_.place(child, proposal_, box_.frame, inherited_));
        }
    }

    void placeAligned(const View& child, ProposedSize proposal, Alignment alignment) const {
        const Size childSize = pass_.size(child, proposal, inherited_);
        box_.children.push_back(pass_.place(child, proposal, aligned(childSize, box_.frame, alignment), inherited_));
    }

    LayoutPass& pass_;
    const View& view_;
    ProposedSize proposal_;
    const InheritedStyle& inherited_;
    LayoutBox& box_;
};

Size LayoutPass::size(const View& view, ProposedSize proposal, const InheritedStyle& outside) {
    const InheritedStyle inherited = within(view, outside);
    const LayoutKey key = sizeKey(view, proposal, inherited);
    if (const Size* known = sizes_.find(key)) return *known;
    return sizes_.remember(key, std::visit(Sizing(*this, view, proposal, inherited), view.payload()));
}

LayoutBox LayoutPass::place(const View& view, ProposedSize proposal, Rect frame, const InheritedStyle& outside) {
    assert(std::isfinite(frame.x) && std::isfinite(frame.y) && std::isfinite(frame.width) &&
           std::isfinite(frame.height) && "a placed view must have a finite frame");
    const InheritedStyle inherited = within(view, outside);
    LayoutBox box{&view, frame, inherited.foreground, std::nullopt, {}};
    std::visit(Placing(*this, view, proposal, inherited, box), view.payload());
    return box;
}

}  // namespace kelda::layout
