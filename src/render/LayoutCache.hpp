#pragma once

#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/View.hpp"
#include "render/AxisGeometry.hpp"
#include "render/Geometry.hpp"
#include "render/InheritedStyle.hpp"

namespace kelda::layout {

/// What a node's layout depends on: the node, the proposal, and what it inherits that changes its
/// size (the colour does not). The node is its payload's address, which every copy of a view shares.
struct LayoutKey {
    const node::Payload* node = nullptr;
    ProposedSize proposal;
    Font font;
    double tracking = 0;
    std::optional<int> lineLimit;
    double minimumScaleFactor = 1;
    Axis stackAxis = Axis::vertical;
};

/// An order of keys for the store. It runs at every step of every lookup, and most steps compare
/// different nodes, so that comparison comes first, to be inlined where the store looks up.
inline bool operator<(const LayoutKey& a, const LayoutKey& b) {
    if (a.node != b.node) return a.node < b.node;
    const auto rest = [](const LayoutKey& key) {
        return std::tie(key.proposal.width, key.proposal.height, key.font.size, key.font.weight, key.tracking,
                        key.lineLimit, key.minimumScaleFactor, key.stackAxis);
    };
    return rest(a) < rest(b);
}

/// The key of the size `view` chooses for `proposal` with `inherited` in force.
inline LayoutKey sizeKey(const View& view, ProposedSize proposal, const InheritedStyle& inherited) {
    return LayoutKey{&view.payload(), proposal, inherited.font, inherited.tracking, inherited.lineLimit,
                     inherited.minimumScaleFactor, inherited.stackAxis};
}

/// The key of a text's setting, which is the same in a row as in a column.
inline LayoutKey textKey(const View& view, ProposedSize proposal, const InheritedStyle& inherited) {
    LayoutKey key = sizeKey(view, proposal, inherited);
    key.stackAxis = Axis::vertical;
    return key;
}

/// What one pass of layout has worked out, by key, so that a stack asking its children several times
/// (flexibility, then placing) works each out once. Entries stay where they are for the cache's life.
template <class Value>
class LayoutCache {
public:
    /// The value remembered for `key`, if any.
    const Value* find(const LayoutKey& key) const {
        const auto known = entries_.find(key);
        return known == entries_.end() ? nullptr : &known->second;
    }

    /// Remembers `value` for `key`, which has none yet, and gives it back.
    const Value& remember(const LayoutKey& key, Value value) {
        return entries_.emplace(key, std::move(value)).first->second;
    }

private:
    std::map<LayoutKey, Value> entries_;
};

}  // namespace kelda::layout
