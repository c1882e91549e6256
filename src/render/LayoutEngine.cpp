#include "render/LayoutEngine.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <numeric>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "render/ShowableText.hpp"
#include "render/ShownText.hpp"

namespace kelda {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
/// The space between adjacent stack children when the stack names none.
constexpr double defaultSpacing = 8;
/// What a shape, a colour or a resizable image takes on an axis proposed nothing.
constexpr double defaultShapeLength = 10;
/// The text style in force when no font modifier is.
constexpr Font defaultFont{17, FontWeight::regular};
/// The most a text's showable start is lengthened when invisible characters kept it from overflowing.
constexpr double maximumStretch = 16;
/// How finely the shrinking of a text is searched for.
constexpr double scalePrecision = 0.01;
/// A system image's glyph box, as a fraction of the font size: the icons in our faces are about
/// as tall as the font's size and a little narrower.
constexpr double systemImageWidthPerSize = 0.8;
constexpr double systemImageHeightPerSize = 1.0;

enum class Axis { horizontal, vertical };

/// Where a stack puts a child that is narrower than the stack across its axis.
enum class CrossAlignment { start, center, end };

/// What a view inherits from the views around it; modifiers change it for everything inside them.
struct Inherited {
    Font font = defaultFont;
    Color foreground;
    double tracking = 0;
    std::optional<int> lineLimit;
    double minimumScaleFactor = 1;
    /// The axis of the nearest enclosing stack, along which a spacer grows.
    Axis stackAxis = Axis::vertical;
};

/// A stack's own settings, shared by the two stacks and by the content that lays out like one.
struct StackStyle {
    Axis axis = Axis::vertical;
    double spacing = defaultSpacing;
    CrossAlignment alignment = CrossAlignment::center;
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

double along(Size size, Axis axis) { return axis == Axis::horizontal ? size.width : size.height; }
double across(Size size, Axis axis) { return axis == Axis::horizontal ? size.height : size.width; }
std::optional<double> along(ProposedSize proposal, Axis axis) {
    return axis == Axis::horizontal ? proposal.width : proposal.height;
}
std::optional<double> across(ProposedSize proposal, Axis axis) {
    return axis == Axis::horizontal ? proposal.height : proposal.width;
}
Size sizeOn(Axis axis, double alongLength, double acrossLength) {
    return axis == Axis::horizontal ? Size{alongLength, acrossLength} : Size{acrossLength, alongLength};
}
ProposedSize proposalOn(Axis axis, std::optional<double> alongLength, std::optional<double> acrossLength) {
    return axis == Axis::horizontal ? ProposedSize{alongLength, acrossLength} : ProposedSize{acrossLength, alongLength};
}

ProposedSize exactly(Size size) { return ProposedSize{size.width, size.height}; }

std::optional<double> finiteOrNothing(std::optional<double> length) {
    return length && std::isfinite(*length) ? length : std::nullopt;
}

double offset(double freeLength, HorizontalAlignment alignment) {
    switch (alignment) {
        case HorizontalAlignment::leading: return 0;
        case HorizontalAlignment::center: return freeLength / 2;
        case HorizontalAlignment::trailing: return freeLength;
    }
    return 0;
}

double offset(double freeLength, VerticalAlignment alignment) {
    switch (alignment) {
        case VerticalAlignment::top: return 0;
        case VerticalAlignment::center: return freeLength / 2;
        case VerticalAlignment::bottom: return freeLength;
    }
    return 0;
}

double offset(double freeLength, CrossAlignment alignment) {
    switch (alignment) {
        case CrossAlignment::start: return 0;
        case CrossAlignment::center: return freeLength / 2;
        case CrossAlignment::end: return freeLength;
    }
    return 0;
}

/// Where a view of `size` sits inside `area` by `alignment` (outside it when it is larger).
Rect aligned(Size size, Rect area, Alignment alignment) {
    return Rect{area.x + offset(area.width - size.width, alignment.horizontal),
                area.y + offset(area.height - size.height, alignment.vertical), size.width, size.height};
}

Rect united(Rect a, Rect b) {
    const double left = std::min(a.x, b.x);
    const double top = std::min(a.y, b.y);
    const double right = std::max(a.x + a.width, b.x + b.width);
    const double bottom = std::max(a.y + a.height, b.y + b.height);
    return Rect{left, top, right - left, bottom - top};
}

StackStyle styleOf(const node::VStack& stack) {
    const CrossAlignment alignment = stack.alignment == HorizontalAlignment::leading    ? CrossAlignment::start
                                     : stack.alignment == HorizontalAlignment::trailing ? CrossAlignment::end
                                                                                        : CrossAlignment::center;
    return StackStyle{Axis::vertical, stack.spacing.value_or(defaultSpacing), alignment};
}

StackStyle styleOf(const node::HStack& stack) {
    const CrossAlignment alignment = stack.alignment == VerticalAlignment::top      ? CrossAlignment::start
                                     : stack.alignment == VerticalAlignment::bottom ? CrossAlignment::end
                                                                                    : CrossAlignment::center;
    return StackStyle{Axis::horizontal, stack.spacing.value_or(defaultSpacing), alignment};
}

/// The style that for-each, group and conditional content takes when no stack encloses it.
constexpr StackStyle looseContentStyle{Axis::vertical, defaultSpacing, CrossAlignment::center};

/// For-each, group and conditional content gives its children to the enclosing stack. So does what
/// only tells assistive technology of its content, which must lay out exactly as without it.
bool joinsEnclosingStack(const View& view) {
    return view.as<node::ForEach>() || view.as<node::Group>() || view.as<node::Conditional>() ||
           view.as<node::AccessibilityLabel>() || view.as<node::AccessibilityElement>() ||
           view.as<node::AccessibilitySummary>();
}

/// The views a stack (or joining content) lays out side by side: its children, with joining
/// content replaced by its own children, recursively, and empty views left out.
void collectStackItems(const View& container, std::vector<const View*>& items) {
    for (const View& child : container.children()) {
        if (joinsEnclosingStack(child)) {
            collectStackItems(child, items);
        } else if (!child.as<node::Empty>()) {
            items.push_back(&child);
        }
    }
}

/// Whether `view` is a text that truncates past its lines rather than growing: a text, under
/// styling modifiers only, with a line limit in force (`lineLimit` is the one from outside it).
bool truncatingText(const View& view, std::optional<int> lineLimit) {
    for (const View* current = &view;; current = &current->children().front()) {
        if (current->as<node::Text>()) return lineLimit.has_value();
        if (const auto* limit = current->as<node::LineLimit>()) lineLimit = limit->lines;
        const bool styling = current->as<node::FontModifier>() || current->as<node::ForegroundStyle>() ||
                             current->as<node::Tracking>() || current->as<node::LineLimit>() ||
                             current->as<node::MinimumScaleFactor>();
        if (!styling || current->children().empty()) return false;
    }
}

/// What `view` changes in what its content inherits.
Inherited within(const View& view, Inherited inherited) {
    if (const auto* font = view.as<node::FontModifier>()) {
        inherited.font = font->font;
    } else if (const auto* style = view.as<node::ForegroundStyle>()) {
        inherited.foreground = style->color;
    } else if (const auto* tracking = view.as<node::Tracking>()) {
        inherited.tracking = tracking->amount;
    } else if (const auto* limit = view.as<node::LineLimit>()) {
        inherited.lineLimit = limit->lines;
    } else if (const auto* factor = view.as<node::MinimumScaleFactor>()) {
        inherited.minimumScaleFactor = factor->factor;
    }
    return inherited;
}

/// One pass of layout: sizes are remembered per node, proposal and inherited style, so a stack
/// that asks its children several times (flexibility, then placing) sets each text only once.
class LayoutPass {
public:
    LayoutPass(const TextMeasurer& measurer, Size reach) : measurer_(measurer), reach_(reach) {}

    /// The size `view` chooses for `proposal`.
    Size size(const View& view, ProposedSize proposal, const Inherited& outside) {
        const Inherited inherited = within(view, outside);
        const SizeKey key{&view.payload(), proposal.width, proposal.height, inherited.font.size,
                          inherited.font.weight, inherited.tracking, inherited.lineLimit,
                          inherited.minimumScaleFactor, inherited.stackAxis};
        if (const auto known = sizes_.find(key); known != sizes_.end()) return known->second;
        const Size chosen = computeSize(view, proposal, inherited);
        sizes_.emplace(key, chosen);
        return chosen;
    }

    /// The boxes of `view`, which was proposed `proposal` and chose the size of `frame`.
    LayoutBox place(const View& view, ProposedSize proposal, Rect frame, const Inherited& outside) {
        assert(std::isfinite(frame.x) && std::isfinite(frame.y) && std::isfinite(frame.width) &&
               std::isfinite(frame.height) && "a placed view must have a finite frame");
        const Inherited inherited = within(view, outside);
        LayoutBox box{&view, frame, inherited.foreground, std::nullopt, {}};
        const std::vector<View>& children = view.children();

        if (const auto* text = view.as<node::Text>()) {
            box.text = textLayout(view, *text, proposal, inherited).placed;
        } else if (const auto* column = view.as<node::VStack>()) {
            placeStack(view, styleOf(*column), proposal, frame, inherited, box);
        } else if (const auto* row = view.as<node::HStack>()) {
            placeStack(view, styleOf(*row), proposal, frame, inherited, box);
        } else if (joinsEnclosingStack(view)) {
            placeStack(view, looseContentStyle, proposal, frame, inherited, box);
        } else if (children.empty()) {
            // A leaf, or a modifier without content: nothing more to place.
        } else if (const auto* padding = view.as<node::Padding>()) {
            const ProposedSize inner = inset(proposal, *padding);
            const Size childSize = size(children[0], inner, inherited);
            const Rect childFrame{frame.x + insetOf(padding->edges.leading, *padding),
                                  frame.y + insetOf(padding->edges.top, *padding), childSize.width, childSize.height};
            box.children.push_back(place(children[0], inner, childFrame, inherited));
        } else if (const auto* fixed = view.as<node::Frame>()) {
            placeAligned(children[0], childProposal(*fixed, proposal), frame, fixed->alignment, inherited, box);
        } else if (const auto* flexible = view.as<node::FlexibleFrame>()) {
            placeAligned(children[0], childProposal(*flexible, proposal), frame, flexible->alignment, inherited, box);
        } else if (const auto* background = view.as<node::Background>()) {
            box.children.push_back(place(children[0], proposal, frame, inherited));
            if (children.size() > 1) {
                placeAligned(children[1], exactly(frame.size()), frame, background->alignment, inherited, box);
            }
        } else if (const auto* container = view.as<node::ContainerBackground>()) {
            // The host draws the view behind over the whole tile; here it gets the area this view was given.
            box.children.push_back(place(children[0], proposal, frame, inherited));
            if (children.size() > 1) {
                placeAligned(children[1], exactly(frame.size()), frame, container->alignment, inherited, box);
            }
        } else {
            // Links, widget URLs, resizable images and the styling modifiers: the content takes
            // exactly their place. Any further child is laid out the same way.
            for (const View& child : children) box.children.push_back(place(child, proposal, frame, inherited));
        }
        return box;
    }

private:
    using SizeKey = std::tuple<const void*, std::optional<double>, std::optional<double>, double, FontWeight, double,
                               std::optional<int>, double, Axis>;

    /// The size `view` chooses for `proposal`, worked out afresh, with what it inherits already applied.
    Size computeSize(const View& view, ProposedSize proposal, const Inherited& inherited) {
        const std::vector<View>& children = view.children();

        if (const auto* text = view.as<node::Text>()) return textLayout(view, *text, proposal, inherited).measurement.size;
        if (const auto* image = view.as<node::ResourceImage>()) {
            return Size{static_cast<double>(image->image.width()), static_cast<double>(image->image.height())};
        }
        if (view.as<node::SystemImage>()) {
            return Size{systemImageWidthPerSize * inherited.font.size, systemImageHeightPerSize * inherited.font.size};
        }
        if (view.as<node::ShapeView>() || view.as<node::ColorView>()) {
            return Size{proposal.width.value_or(defaultShapeLength), proposal.height.value_or(defaultShapeLength)};
        }
        if (const auto* spacer = view.as<node::Spacer>()) return spacerSize(*spacer, proposal, inherited.stackAxis);
        if (const auto* stack = view.as<node::VStack>()) return arrange(view, styleOf(*stack), proposal, inherited).size;
        if (const auto* stack = view.as<node::HStack>()) return arrange(view, styleOf(*stack), proposal, inherited).size;
        if (joinsEnclosingStack(view)) return arrange(view, looseContentStyle, proposal, inherited).size;
        if (children.empty()) return Size{};  // empty, or a modifier without content

        const View& content = children[0];
        if (view.as<node::Resizable>()) {
            // Stretched to the proposal; an axis proposed nothing keeps the image's own length.
            if (proposal.width && proposal.height) return Size{*proposal.width, *proposal.height};
            const Size natural = size(content, ProposedSize{}, inherited);
            return Size{proposal.width.value_or(natural.width), proposal.height.value_or(natural.height)};
        }
        if (const auto* padding = view.as<node::Padding>()) {
            const Size inner = size(content, inset(proposal, *padding), inherited);
            return Size{inner.width + horizontalInsets(*padding), inner.height + verticalInsets(*padding)};
        }
        if (const auto* fixed = view.as<node::Frame>()) {
            const Size inner = size(content, childProposal(*fixed, proposal), inherited);
            return Size{fixed->width.value_or(inner.width), fixed->height.value_or(inner.height)};
        }
        if (const auto* flexible = view.as<node::FlexibleFrame>()) {
            const ProposedSize inner = childProposal(*flexible, proposal);
            const Size contentSize = size(content, inner, inherited);
            return Size{
                flexibleLength(contentSize.width, inner.width, flexible->minWidth, flexible->maxWidth),
                flexibleLength(contentSize.height, inner.height, flexible->minHeight, flexible->maxHeight),
            };
        }
        // Backgrounds, links, widget URLs and the styling modifiers take their content's size.
        return size(content, proposal, inherited);
    }

    static Size spacerSize(const node::Spacer& spacer, ProposedSize proposal, Axis axis) {
        const double length = std::max(spacer.minLength, along(proposal, axis).value_or(spacer.minLength));
        return sizeOn(axis, length, 0);
    }

    static double insetOf(bool applies, const node::Padding& padding) { return applies ? padding.amount : 0; }
    static double horizontalInsets(const node::Padding& padding) {
        return insetOf(padding.edges.leading, padding) + insetOf(padding.edges.trailing, padding);
    }
    static double verticalInsets(const node::Padding& padding) {
        return insetOf(padding.edges.top, padding) + insetOf(padding.edges.bottom, padding);
    }

    /// The proposal less the padding, never below zero; an unspecified axis stays unspecified.
    static ProposedSize inset(ProposedSize proposal, const node::Padding& padding) {
        const auto shrink = [](std::optional<double> length, double insets) -> std::optional<double> {
            if (!length) return std::nullopt;
            return std::max(0.0, *length - insets);
        };
        return ProposedSize{shrink(proposal.width, horizontalInsets(padding)),
                            shrink(proposal.height, verticalInsets(padding))};
    }

    static ProposedSize childProposal(const node::Frame& frame, ProposedSize proposal) {
        return ProposedSize{frame.width ? frame.width : proposal.width, frame.height ? frame.height : proposal.height};
    }

    /// Per axis: an unspecified proposal becomes the ideal length (if any), a given one is clamped
    /// by the bounds that are set.
    static std::optional<double> flexibleProposal(std::optional<double> proposed, std::optional<double> minimum,
                                                  std::optional<double> ideal, std::optional<double> maximum) {
        if (!proposed) return ideal;
        double length = *proposed;
        if (maximum) length = std::min(length, *maximum);
        if (minimum) length = std::max(length, *minimum);
        return length;
    }

    static ProposedSize childProposal(const node::FlexibleFrame& frame, ProposedSize proposal) {
        return ProposedSize{flexibleProposal(proposal.width, frame.minWidth, frame.idealWidth, frame.maxWidth),
                            flexibleProposal(proposal.height, frame.minHeight, frame.idealHeight, frame.maxHeight)};
    }

    /// A flexible frame's length on one axis: the content's, widened towards what was proposed
    /// (after the ideal and the clamping) as far as the bounds allow; no bounds, and it hugs.
    static double flexibleLength(double content, std::optional<double> proposed, std::optional<double> minimum,
                                 std::optional<double> maximum) {
        double length = content;
        if (minimum) length = std::max(*minimum, std::min(length, proposed.value_or(length)));
        if (maximum) length = std::min(*maximum, std::max(length, proposed.value_or(length)));
        return length;
    }

    void placeAligned(const View& child, ProposedSize proposal, Rect area, Alignment alignment,
                      const Inherited& inherited, LayoutBox& into) {
        const Size childSize = size(child, proposal, inherited);
        into.children.push_back(place(child, proposal, aligned(childSize, area, alignment), inherited));
    }

    /// Offers a stack's length to its children, least flexible first, each the remaining length
    /// divided by the children left, spacers last; across the axis every child gets the stack's proposal.
    StackArrangement arrange(const View& container, const StackStyle& style, ProposedSize proposal,
                             const Inherited& outside) {
        std::vector<const View*> items;
        collectStackItems(container, items);
        Inherited inherited = outside;
        inherited.stackAxis = style.axis;

        const Axis axis = style.axis;
        const std::optional<double> alongProposal = along(proposal, axis);
        const std::optional<double> acrossProposal = across(proposal, axis);
        const std::size_t count = items.size();
        const double spacing = count > 1 ? style.spacing * static_cast<double>(count - 1) : 0;

        StackArrangement arrangement;
        arrangement.proposals.resize(count);
        arrangement.sizes.resize(count);
        const auto offer = [&](std::size_t index, std::optional<double> length) {
            arrangement.proposals[index] = proposalOn(axis, length, acrossProposal);
            arrangement.sizes[index] = size(*items[index], arrangement.proposals[index], inherited);
        };

        if (!alongProposal || std::isinf(*alongProposal)) {
            // Ideal or unbounded: every child gets the same offer, so their order does not matter.
            for (std::size_t index = 0; index < count; ++index) offer(index, alongProposal);
        } else {
            std::vector<double> flexibility(count);
            for (std::size_t index = 0; index < count; ++index) {
                const double widest = along(size(*items[index], proposalOn(axis, infinity, acrossProposal), inherited), axis);
                const double narrowest = along(size(*items[index], proposalOn(axis, 0.0, acrossProposal), inherited), axis);
                const double difference = widest - narrowest;
                flexibility[index] = std::isnan(difference) ? infinity : difference;
            }
            // Spacers yield: they share only what the other children leave, so a text beside a spacer
            // keeps its natural length whenever it fits, as the platform's stacks show it. In a row, a
            // text that truncates past its lines yields before them, so its neighbours (a count, a
            // time) keep their length and it is the one cut. Spacers' minimum lengths are kept back
            // from the others, so the stack still fits when they can.
            enum class Turn { first, truncating, spacer };
            std::vector<Turn> turns(count);
            double reserved = 0;
            for (std::size_t index = 0; index < count; ++index) {
                if (const auto* spacer = items[index]->as<node::Spacer>()) {
                    turns[index] = Turn::spacer;
                    reserved += spacer->minLength;
                } else if (axis == Axis::horizontal && truncatingText(*items[index], inherited.lineLimit)) {
                    turns[index] = Turn::truncating;
                }
            }
            std::vector<std::size_t> order(count);
            std::iota(order.begin(), order.end(), std::size_t{0});
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                return std::pair(turns[a], flexibility[a]) < std::pair(turns[b], flexibility[b]);
            });

            double remaining = *alongProposal - spacing - reserved;
            for (std::size_t rank = 0; rank < count; ++rank) {
                const std::size_t index = order[rank];
                if (turns[index] == Turn::spacer && (rank == 0 || turns[order[rank - 1]] != Turn::spacer)) {
                    remaining += reserved;
                }
                // Each is offered an equal share of what is left among those that take the same turn.
                std::size_t turnEnd = rank;
                while (turnEnd < count && turns[order[turnEnd]] == turns[index]) ++turnEnd;
                offer(index, std::max(0.0, remaining) / static_cast<double>(turnEnd - rank));
                remaining -= along(arrangement.sizes[index], axis);
            }
        }

        double length = spacing;
        double breadth = 0;
        for (const Size& chosen : arrangement.sizes) {
            length += along(chosen, axis);
            breadth = std::max(breadth, across(chosen, axis));
        }
        arrangement.size = sizeOn(axis, length, breadth);
        return arrangement;
    }

    void placeStack(const View& container, const StackStyle& style, ProposedSize proposal, Rect frame,
                    const Inherited& inherited, LayoutBox& box) {
        const StackArrangement arrangement = arrange(container, style, proposal, inherited);
        std::vector<const View*> items;
        collectStackItems(container, items);
        Inherited inside = inherited;
        inside.stackAxis = style.axis;

        const Axis axis = style.axis;
        const double breadth = across(frame.size(), axis);
        double cursor = axis == Axis::horizontal ? frame.x : frame.y;
        const double crossStart = axis == Axis::horizontal ? frame.y : frame.x;
        std::vector<LayoutBox> itemBoxes;
        itemBoxes.reserve(items.size());
        for (std::size_t index = 0; index < items.size(); ++index) {
            const Size chosen = arrangement.sizes[index];
            const double crossPosition = crossStart + offset(breadth - across(chosen, axis), style.alignment);
            const Rect childFrame = axis == Axis::horizontal
                                        ? Rect{cursor, crossPosition, chosen.width, chosen.height}
                                        : Rect{crossPosition, cursor, chosen.width, chosen.height};
            itemBoxes.push_back(place(*items[index], arrangement.proposals[index], childFrame, inside));
            cursor += along(chosen, axis) + style.spacing;
        }

        StackCursor stackCursor{axis, Point{frame.x, frame.y}};
        std::size_t next = 0;
        assemble(container, itemBoxes, next, stackCursor, inherited, box.children);
    }

    /// Where the next item of a stack begins, for giving empty content a place in the tree.
    struct StackCursor {
        Axis axis;
        Point position;
    };

    /// Builds the boxes of `container`'s children from the placed stack items, keeping the nesting
    /// of joining content; its box covers its items, and empty content is a zero-sized box where
    /// it stands. Returns the area the children cover, if they placed any item.
    std::optional<Rect> assemble(const View& container, std::vector<LayoutBox>& itemBoxes, std::size_t& next,
                                 StackCursor& cursor, const Inherited& inherited, std::vector<LayoutBox>& into) {
        std::optional<Rect> covered;
        for (const View& child : container.children()) {
            if (joinsEnclosingStack(child)) {
                LayoutBox box{&child, Rect{cursor.position.x, cursor.position.y, 0, 0}, inherited.foreground,
                              std::nullopt, {}};
                if (const auto inner = assemble(child, itemBoxes, next, cursor, inherited, box.children)) {
                    box.frame = *inner;
                    covered = covered ? united(*covered, *inner) : *inner;
                }
                into.push_back(std::move(box));
            } else if (child.as<node::Empty>()) {
                into.push_back(LayoutBox{&child, Rect{cursor.position.x, cursor.position.y, 0, 0}, inherited.foreground,
                                         std::nullopt, {}});
            } else {
                assert(next < itemBoxes.size() && itemBoxes[next].view == &child);
                LayoutBox& item = itemBoxes[next++];
                covered = covered ? united(*covered, item.frame) : item.frame;
                if (cursor.axis == Axis::horizontal) {
                    cursor.position.x = item.frame.x + item.frame.width;
                } else {
                    cursor.position.y = item.frame.y + item.frame.height;
                }
                into.push_back(std::move(item));
            }
        }
        return covered;
    }

    /// Sets a text for a proposal: at full size if it fits on its allowed lines and within the
    /// proposed height, else at the largest scale down to the minimum factor that fits; if none
    /// does, at the minimum factor, cut to the lines that fit in the proposed height.
    const TextLayout& textLayout(const View& view, const node::Text& text, ProposedSize proposal,
                                 const Inherited& inherited) {
        const SizeKey key{&view.payload(), proposal.width, proposal.height, inherited.font.size,
                          inherited.font.weight, inherited.tracking, inherited.lineLimit,
                          inherited.minimumScaleFactor, Axis::vertical};
        if (const auto known = texts_.find(key); known != texts_.end()) return known->second;

        const std::optional<double> wrapWidth = finiteOrNothing(proposal.width);
        const std::optional<double> maximumHeight = finiteOrNothing(proposal.height);
        const auto runAt = [&](double scale) {
            return TextRun{Font{inherited.font.size * scale, inherited.font.weight}, inherited.tracking * scale,
                           wrapWidth, inherited.lineLimit};
        };
        const auto fits = [&](const TextMeasurement& measurement) {
            return !measurement.truncated && (!maximumHeight || measurement.size.height <= *maximumHeight);
        };
        const double minimumScale = std::clamp(inherited.minimumScaleFactor, scalePrecision, 1.0);
        const std::string shown = setText(text, proposal, inherited, runAt(minimumScale));

        TextRun run = runAt(1);
        TextMeasurement measurement = measurer_.measure(shown, run);
        if (!fits(measurement) && minimumScale < 1) {
            TextRun fitting = runAt(minimumScale);
            TextMeasurement fittingMeasurement = measurer_.measure(shown, fitting);
            if (fits(fittingMeasurement)) {
                // The largest scale that fits lies between `smallest` (fits) and `largest` (does not).
                double smallest = minimumScale;
                double largest = 1;
                while (largest - smallest > scalePrecision) {
                    const double middle = (smallest + largest) / 2;
                    TextRun candidate = runAt(middle);
                    TextMeasurement candidateMeasurement = measurer_.measure(shown, candidate);
                    if (fits(candidateMeasurement)) {
                        smallest = middle;
                        fitting = std::move(candidate);
                        fittingMeasurement = candidateMeasurement;
                    } else {
                        largest = middle;
                    }
                }
            }
            run = std::move(fitting);
            measurement = fittingMeasurement;
        }
        if (maximumHeight && measurement.size.height > *maximumHeight && measurement.lineCount > 0) {
            const double lineHeight = measurement.size.height / measurement.lineCount;
            run.maxLines = std::max(1, static_cast<int>(std::floor(*maximumHeight / lineHeight)));
            measurement = measurer_.measure(shown, run);
        }
        return texts_.emplace(key, TextLayout{PlacedText{shown, std::move(run)}, measurement}).first->second;
    }

    /// What of `text` to set for `proposal`: all of it, or as much as can show at the smallest run
    /// it may be set in, made sure to still overflow, so it is cut and ellipsized as the whole would be.
    std::string setText(const node::Text& text, ProposedSize proposal, const Inherited& inherited,
                        const TextRun& smallest) const {
        const std::string whole = shownText(text);
        // Unwrapped lines and unbounded heights only size a text for its neighbours; beyond the
        // area laid out nothing of it shows.
        const TextRoom room{inherited.lineLimit, finiteOrNothing(proposal.width).value_or(reach_.width),
                            finiteOrNothing(proposal.height).value_or(reach_.height), smallest.font.size,
                            smallest.tracking};
        // Invisible characters can take more of a line than the cut allows for; then more is kept,
        // within a bound, so that a text of nothing but them costs no more than a visible one.
        const auto overflows = [&](const TextMeasurement& measurement) {
            return measurement.truncated || measurement.size.height > *room.height ||
                   (!smallest.wrapWidth && measurement.size.width > *room.width);
        };
        ShowableText showable = showableText(whole, room);
        for (double stretch = 2; stretch <= maximumStretch && showable.cut &&
                                 !overflows(measurer_.measure(showable.text, smallest));
             stretch *= 2) {
            showable = showableText(whole, room, stretch);
        }
        return std::move(showable.text);
    }

    const TextMeasurer& measurer_;
    /// The area laid out: what a text shows nothing beyond.
    Size reach_;
    std::map<SizeKey, Size> sizes_;
    std::map<SizeKey, TextLayout> texts_;
};

}  // namespace

Size LayoutEngine::sizeThatFits(const View& view, ProposedSize proposal) const {
    LayoutPass pass(*measurer_, Size{proposal.width.value_or(infinity), proposal.height.value_or(infinity)});
    return pass.size(view, proposal, Inherited{});
}

LayoutBox LayoutEngine::layout(const View& view, Rect bounds, Color foreground) const {
    LayoutPass pass(*measurer_, bounds.size());
    Inherited inherited;
    inherited.foreground = foreground;
    const ProposedSize proposal = exactly(bounds.size());
    const Size chosen = pass.size(view, proposal, inherited);
    return pass.place(view, proposal, aligned(chosen, bounds, Alignment::center()), inherited);
}

}  // namespace kelda
