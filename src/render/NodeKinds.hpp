#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <utility>
#include <variant>

#include "platform/View.hpp"

namespace kelda::layout {

/// For-each, group and conditional content gives its children to the enclosing stack. So does what
/// only tells assistive technology of its content, which must lay out exactly as without it.
template <class Kind>
concept JoiningContent = std::same_as<Kind, node::ForEach> || std::same_as<Kind, node::Group> ||
                         std::same_as<Kind, node::Conditional> || std::same_as<Kind, node::AccessibilityLabel> ||
                         std::same_as<Kind, node::AccessibilityElement> ||
                         std::same_as<Kind, node::AccessibilitySummary>;

/// The modifiers that change only what their content inherits, and so lay out as their content.
template <class Kind>
concept StylingModifier = std::same_as<Kind, node::FontModifier> || std::same_as<Kind, node::ForegroundStyle> ||
                          std::same_as<Kind, node::Tracking> || std::same_as<Kind, node::LineLimit> ||
                          std::same_as<Kind, node::MinimumScaleFactor>;

/// For each kind of node, by its index in the payload, whether `test.operator()<Kind>()` holds. Such
/// a table answers a question about a node's kind with one load, where a visit takes an indirect
/// jump that is often mispredicted; layout asks these for nearly every node it meets.
template <class Test>
constexpr auto kindsWhere(Test test) {
    return [&]<std::size_t... index>(std::index_sequence<index...>) {
        return std::array<bool, sizeof...(index)>{
            test.template operator()<std::variant_alternative_t<index, node::Payload>>()...};
    }(std::make_index_sequence<std::variant_size_v<node::Payload>>{});
}

inline bool joinsEnclosingStack(const View& view) {
    static constexpr auto joining = kindsWhere([]<class Kind>() { return JoiningContent<Kind>; });
    return joining[view.payload().index()];
}

inline bool onlyStyles(const View& view) {
    static constexpr auto styling = kindsWhere([]<class Kind>() { return StylingModifier<Kind>; });
    return styling[view.payload().index()];
}

}  // namespace kelda::layout
