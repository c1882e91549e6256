// How a layout pass arranges stacks: who is offered what length, and where each child then stands.
#include "render/LayoutPass.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace kelda::layout {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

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
        if (!onlyStyles(*current) || current->children().empty()) return false;
    }
}

}  // namespace

StackArrangement LayoutPass::arrange(const View& container, const StackStyle& style, ProposedSize proposal,
                                     const InheritedStyle& outside) {
    std::vector<const View*> items;
    collectStackItems(container, items);
    InheritedStyle inherited = outside;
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

void LayoutPass::placeStack(const View& container, const StackStyle& style, ProposedSize proposal, Rect frame,
                            const InheritedStyle& inherited, LayoutBox& box) {
    const StackArrangement arrangement = arrange(container, style, proposal, inherited);
    std::vector<const View*> items;
    collectStackItems(container, items);
    InheritedStyle inside = inherited;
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

std::optional<Rect> LayoutPass::assemble(const View& container, std::vector<LayoutBox>& itemBoxes, std::size_t& next,
                                         StackCursor& cursor, const InheritedStyle& inherited,
                                         std::vector<LayoutBox>& into) {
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

}  // namespace kelda::layout
