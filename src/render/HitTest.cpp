#include "render/HitTest.hpp"

#include "render/Painter.hpp"

namespace kelda {

namespace {

/// The link a click at `point` lands on inside `box`: what is drawn last is on top, and a link
/// inside another covers it.
const node::Link* linkAt(const LayoutBox& box, Point point) {
    const std::vector<const LayoutBox*> children = drawnChildren(box);
    // Reverse iterators rather than std::views::reverse, which clang 14 cannot build with libstdc++ 12.
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (const node::Link* link = linkAt(**child, point)) return link;
    }
    const auto* link = box.view->as<node::Link>();
    return link && box.frame.contains(point) ? link : nullptr;
}

/// The first widget URL met walking the tree from the root, parents before their children.
const node::WidgetUrl* widgetUrlOf(const LayoutBox& box) {
    if (const auto* url = box.view->as<node::WidgetUrl>()) return url;
    for (const LayoutBox& child : box.children) {
        if (const node::WidgetUrl* url = widgetUrlOf(child)) return url;
    }
    return nullptr;
}

}  // namespace

std::optional<std::string> linkUrlAt(const LayoutBox& root, Point point) {
    if (const node::Link* link = linkAt(root, point)) return link->destination.text();
    return std::nullopt;
}

std::optional<std::string> hitTest(const LayoutBox& root, Point point) {
    if (std::optional<std::string> link = linkUrlAt(root, point)) return link;
    if (const node::WidgetUrl* url = widgetUrlOf(root)) return url->url.text();
    return std::nullopt;
}

}  // namespace kelda
