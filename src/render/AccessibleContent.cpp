#include "render/AccessibleContent.hpp"

#include <span>
#include <utility>

#include "render/ShownText.hpp"

namespace kelda {

namespace {

/// The children that carry content: a background's view behind is decoration.
std::span<const LayoutBox> contentChildren(const LayoutBox& box) {
    const node::Payload& payload = box.view->payload();
    const bool backed = std::holds_alternative<node::Background>(payload) ||
                        std::holds_alternative<node::ContainerBackground>(payload);
    return backed && !box.children.empty() ? std::span(box.children).first(1) : std::span(box.children);
}

/// What a text box reads as: the whole text, where layout set only what can show of it.
std::optional<std::string> readText(const LayoutBox& box) {
    const auto* text = box.view->as<node::Text>();
    if (!box.text || !text) return std::nullopt;
    std::string whole = shownText(*text);
    if (whole.empty()) return std::nullopt;
    return whole;
}

/// Appends the texts under `box`, in reading order.
void collectTexts(const LayoutBox& box, std::vector<std::string>& texts) {
    if (auto text = readText(box)) texts.push_back(std::move(*text));
    for (const LayoutBox& child : contentChildren(box)) collectTexts(child, texts);
}

/// The first shape drawn behind the link's label, with where it lies.
std::optional<std::pair<Shape, Rect>> backgroundShape(const LayoutBox& box) {
    if (box.view->as<node::Background>() && box.children.size() == 2) {
        if (const auto* shape = box.children[1].view->as<node::ShapeView>()) {
            return std::pair{shape->shape, box.children[1].frame};
        }
    }
    for (const LayoutBox& child : contentChildren(box)) {
        if (auto found = backgroundShape(child)) return found;
    }
    return std::nullopt;
}

void collect(const LayoutBox& box, AccessibleContent& content) {
    if (const auto* url = box.view->as<node::WidgetUrl>(); url && !content.widgetUrl) {
        content.widgetUrl = url->url.text();
    }
    if (const auto* link = box.view->as<node::Link>()) {
        std::vector<std::string> texts;
        collectTexts(box, texts);
        std::string name;
        for (const std::string& text : texts) name += (name.empty() ? "" : ", ") + text;
        AccessibleElement element{AccessibleElement::Role::link, std::move(name), box.frame, link->destination.text()};
        if (const auto shape = backgroundShape(box)) {
            element.outline = shape->first;
            element.frame = shape->second;
        }
        content.elements.push_back(std::move(element));
        return;
    }
    if (auto text = readText(box)) {
        content.elements.push_back({AccessibleElement::Role::label, std::move(*text), box.frame});
    }
    for (const LayoutBox& child : contentChildren(box)) collect(child, content);
}

}  // namespace

AccessibleContent accessibleContent(const LayoutBox& root) {
    AccessibleContent content;
    collect(root, content);
    return content;
}

}  // namespace kelda
