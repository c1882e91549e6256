#include "render/AccessibleContent.hpp"

#include <span>
#include <utility>

#include "render/ShownText.hpp"
#include "render/SpokenSentence.hpp"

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

/// Appends what the texts under `box` say, in reading order: a label's parts in place of the texts
/// it covers.
void collectTexts(const LayoutBox& box, std::vector<std::string>& texts) {
    if (const auto* label = box.view->as<node::AccessibilityLabel>()) {
        for (const node::Text& part : label->parts) texts.push_back(shownText(part));
        return;
    }
    if (auto text = readText(box)) texts.push_back(std::move(*text));
    for (const LayoutBox& child : contentChildren(box)) collectTexts(child, texts);
}

/// What the texts under `box` say as one sentence.
std::string spokenName(const LayoutBox& box) {
    std::vector<std::string> texts;
    collectTexts(box, texts);
    return spokenSentence(texts);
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

/// One element the keyboard reaches, opening `url`, named by what `box` says; it takes the shape
/// drawn behind its label, where the focus ring then goes.
AccessibleElement reachableElement(const LayoutBox& box, std::string url) {
    AccessibleElement element{AccessibleElement::Role::link, spokenName(box), box.frame, std::move(url)};
    if (const auto shape = backgroundShape(box)) {
        element.outline = shape->first;
        element.frame = shape->second;
    }
    return element;
}

void collect(const LayoutBox& box, AccessibleContent& content) {
    if (const auto* url = box.view->as<node::WidgetUrl>(); url && !content.widgetUrl) {
        content.widgetUrl = url->url.text();
    }
    if (const auto* summary = box.view->as<node::AccessibilitySummary>(); summary && !content.summary) {
        if (std::string said = spokenSentence({shownText(summary->summary)}); !said.empty()) content.summary = said;
    }
    if (const auto* link = box.view->as<node::Link>()) {
        content.elements.push_back(reachableElement(box, link->destination.text()));
        return;
    }
    if (box.view->as<node::AccessibilityElement>()) {
        // It opens what a click on it opens: the widget's URL, which encloses it; a face without one
        // has nothing to open, and the element is only read.
        if (content.widgetUrl) {
            content.elements.push_back(reachableElement(box, *content.widgetUrl));
        } else if (std::string name = spokenName(box); !name.empty()) {
            content.elements.push_back({AccessibleElement::Role::label, std::move(name), box.frame});
        }
        return;
    }
    if (box.view->as<node::AccessibilityLabel>()) {
        if (std::string name = spokenName(box); !name.empty()) {
            content.elements.push_back({AccessibleElement::Role::label, std::move(name), box.frame});
        }
        return;
    }
    if (auto text = readText(box)) {
        if (std::string name = spokenSentence({std::move(*text)}); !name.empty()) {
            content.elements.push_back({AccessibleElement::Role::label, std::move(name), box.frame});
        }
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
