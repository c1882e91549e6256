/*
 * Builds the view tree: the view factories and modifiers put one payload and its children into a
 * new shared, constant node. A modifier takes the view it is called on as its first child, so a
 * chain nests outwards and the last call made is the root. Since nodes never change, copying a
 * view copies only a pointer, and one subtree can sit in several trees. A moved-from view has no
 * node, so it must not be read.
 */
#include "platform/View.hpp"

#include <utility>

namespace kelda {

View::View(node::Payload payload, std::vector<View> children)
    : node_(std::make_shared<const Node>(Node{std::move(payload), std::move(children)})) {}

bool View::operator==(const View& other) const {
    // Views sharing a node are equal at once, without a walk. Otherwise the payloads must match in
    // kind and value, and the children pairwise in order, each pair coming back through this
    // operator.
    return node_ == other.node_ || (payload() == other.payload() && children() == other.children());
}

// `v.font(f).padding(e, 8)` is a Padding node holding a FontModifier node that holds v; swapping
// the calls gives a different, unequal tree.
View View::font(Font font) const { return View(node::FontModifier{font}, {*this}); }
View View::foregroundStyle(Color color) const { return View(node::ForegroundStyle{color}, {*this}); }
View View::tracking(double amount) const { return View(node::Tracking{amount}, {*this}); }
View View::lineLimit(int lines) const { return View(node::LineLimit{lines}, {*this}); }
View View::minimumScaleFactor(double factor) const { return View(node::MinimumScaleFactor{factor}, {*this}); }
View View::padding(EdgeSet edges, double amount) const { return View(node::Padding{edges, amount}, {*this}); }

View View::frame(std::optional<double> width, std::optional<double> height, Alignment alignment) const {
    return View(node::Frame{width, height, alignment}, {*this});
}

View View::frame(node::FlexibleFrame bounds) const { return View(std::move(bounds), {*this}); }

View View::background(View behind, Alignment alignment) const {
    // The order of the children carries their roles: the wrapped view first, the one behind it
    // second.
    return View(node::Background{alignment}, {*this, std::move(behind)});
}

View View::resizable() const { return View(node::Resizable{}, {*this}); }
View View::widgetUrl(Url url) const { return View(node::WidgetUrl{std::move(url)}, {*this}); }

View View::containerBackground(View behind, Alignment alignment) const {
    return View(node::ContainerBackground{alignment}, {*this, std::move(behind)});
}

View View::accessibilityLabel(std::vector<node::Text> parts) const {
    return View(node::AccessibilityLabel{std::move(parts)}, {*this});
}

View View::accessibilityElement() const { return View(node::AccessibilityElement{}, {*this}); }

View View::accessibilitySummary(node::Text summary) const {
    return View(node::AccessibilitySummary{std::move(summary)}, {*this});
}

View localizedText(std::string key, std::vector<std::int64_t> arguments) {
    return View(localizedPhrase(std::move(key), std::move(arguments)));
}

View verbatimText(std::string text) { return View(verbatimPhrase(std::move(text))); }
View resourceImage(std::string name, Image image) { return View(node::ResourceImage{std::move(name), std::move(image)}); }
View systemImage(std::string name) { return View(node::SystemImage{std::move(name)}); }
View fill(Shape shape, Color color) { return View(node::ShapeView{shape, color, std::nullopt}); }
// Shares its payload type with fill; only a set width marks a stroke, so a width of 0 still counts
// as one.
View strokeBorder(Shape shape, Color color, double lineWidth) { return View(node::ShapeView{shape, color, lineWidth}); }
View colorView(Color color) { return View(node::ColorView{color}); }
View spacer(double minLength) { return View(node::Spacer{minLength}); }

View vstack(HorizontalAlignment alignment, std::optional<double> spacing, std::vector<View> children) {
    return View(node::VStack{alignment, spacing}, std::move(children));
}

View hstack(VerticalAlignment alignment, std::optional<double> spacing, std::vector<View> children) {
    return View(node::HStack{alignment, spacing}, std::move(children));
}

View forEach(std::vector<View> children) { return View(node::ForEach{}, std::move(children)); }
View group(std::vector<View> children) { return View(node::Group{}, std::move(children)); }

View empty() { return View(node::Empty{}); }
View link(Url destination, View label) { return View(node::Link{std::move(destination)}, {std::move(label)}); }

node::Text localizedPhrase(std::string key, std::vector<std::int64_t> arguments) {
    return node::Text{std::move(key), std::move(arguments), false};
}

// The arguments stay empty, since verbatim content is never searched for "%lld" places.
node::Text verbatimPhrase(std::string text) { return node::Text{std::move(text), {}, true}; }

std::vector<node::Text> verbatimPhrases(std::initializer_list<std::optional<std::string_view>> texts) {
    std::vector<node::Text> phrases;
    for (const std::optional<std::string_view>& text : texts) {
        // A present but empty text still makes a phrase: {"A", nullopt, ""} gives two.
        if (text) phrases.push_back(verbatimPhrase(std::string(*text)));
    }
    return phrases;
}

}  // namespace kelda
