#include "render/InheritedStyle.hpp"

#include <variant>

#include "render/NodeKinds.hpp"

namespace kelda::layout {

namespace {

/// Applies what a node changes in the style its content inherits. A modifier counted as styling
/// that changes nothing here does not compile.
struct Restyling {
    InheritedStyle& style;

    void operator()(const node::FontModifier& modifier) const { style.font = modifier.font; }
    void operator()(const node::ForegroundStyle& modifier) const { style.foreground = modifier.color; }
    void operator()(const node::Tracking& modifier) const { style.tracking = modifier.amount; }
    void operator()(const node::LineLimit& modifier) const { style.lineLimit = modifier.lines; }
    void operator()(const node::MinimumScaleFactor& modifier) const { style.minimumScaleFactor = modifier.factor; }
    template <class Kind>
        requires(!StylingModifier<Kind>)
    void operator()(const Kind&) const {}
};

}  // namespace

InheritedStyle within(const View& view, InheritedStyle inherited) {
    // This runs for every view sized or placed, and most style nothing: they are spared the visit.
    if (onlyStyles(view)) std::visit(Restyling{inherited}, view.payload());
    return inherited;
}

}  // namespace kelda::layout
