#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Color.hpp"
#include "platform/Image.hpp"
#include "platform/Url.hpp"

namespace kelda {

enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom };

/// Where a child sits inside a larger box.
struct Alignment {
    HorizontalAlignment horizontal = HorizontalAlignment::center;
    VerticalAlignment vertical = VerticalAlignment::center;

    bool operator==(const Alignment&) const = default;

    static constexpr Alignment center() { return {}; }
    static constexpr Alignment leading() { return {HorizontalAlignment::leading, VerticalAlignment::center}; }
    static constexpr Alignment topLeading() { return {HorizontalAlignment::leading, VerticalAlignment::top}; }
};

enum class FontWeight { regular, medium, semibold, bold, heavy };

/// The system font at a size in points.
struct Font {
    double size = 0;
    FontWeight weight = FontWeight::regular;

    bool operator==(const Font&) const = default;
};

/// A set of edges that padding applies to.
struct EdgeSet {
    bool top = false;
    bool leading = false;
    bool bottom = false;
    bool trailing = false;

    bool operator==(const EdgeSet&) const = default;

    static constexpr EdgeSet all() { return {true, true, true, true}; }
    static constexpr EdgeSet horizontal() { return {false, true, false, true}; }
    static constexpr EdgeSet vertical() { return {true, false, true, false}; }
    static constexpr EdgeSet onlyTop() { return {true, false, false, false}; }
    static constexpr EdgeSet onlyLeading() { return {false, true, false, false}; }
    static constexpr EdgeSet onlyTrailing() { return {false, false, false, true}; }
};

enum class ShapeKind { circle, capsule, roundedRectangle };

/// A shape's outline; capsules and rounded rectangles use continuous corners.
struct Shape {
    ShapeKind kind = ShapeKind::circle;
    double cornerRadius = 0;

    bool operator==(const Shape&) const = default;

    static constexpr Shape circle() { return {ShapeKind::circle, 0}; }
    static constexpr Shape capsule() { return {ShapeKind::capsule, 0}; }
    static constexpr Shape roundedRectangle(double cornerRadius) { return {ShapeKind::roundedRectangle, cornerRadius}; }
};

/// The payloads of the view tree's nodes. Primitives come first, then modifiers, each of which
/// wraps exactly one view (background and container background also hold the view behind).
namespace node {

/// A localizable key with its integer arguments, or verbatim data.
struct Text {
    std::string content;
    std::vector<std::int64_t> arguments;
    bool verbatim = false;
    bool operator==(const Text&) const = default;
};
/// Pixels loaded from the extension's resources, with the resource's name.
struct ResourceImage {
    std::string name;
    Image image;
    bool operator==(const ResourceImage&) const = default;
};
/// A system icon by name.
struct SystemImage {
    std::string name;
    bool operator==(const SystemImage&) const = default;
};
/// A shape filled with a colour, or stroked inside its bounds when `strokeWidth` is set.
struct ShapeView {
    Shape shape;
    Color color;
    std::optional<double> strokeWidth;
    bool operator==(const ShapeView&) const = default;
};
/// A plain colour that fills whatever it is offered.
struct ColorView {
    Color color;
    bool operator==(const ColorView&) const = default;
};
struct Spacer {
    double minLength = 0;
    bool operator==(const Spacer&) const = default;
};
/// Children top to bottom; no spacing means the view system's default.
struct VStack {
    HorizontalAlignment alignment = HorizontalAlignment::center;
    std::optional<double> spacing;
    bool operator==(const VStack&) const = default;
};
/// Children leading to trailing; no spacing means the view system's default.
struct HStack {
    VerticalAlignment alignment = VerticalAlignment::center;
    std::optional<double> spacing;
    bool operator==(const HStack&) const = default;
};
/// One child per list element; the children join the enclosing stack.
struct ForEach {
    bool operator==(const ForEach&) const = default;
};
/// Several views side by side in the code; they join the enclosing stack as its direct children.
struct Group {
    bool operator==(const Group&) const = default;
};
/// The chosen one of two branches; its child joins the enclosing stack.
struct Conditional {
    bool condition = false;
    bool operator==(const Conditional&) const = default;
};
/// Nothing at all: draws nothing and takes no place in a stack.
struct Empty {
    bool operator==(const Empty&) const = default;
};
struct Link {
    Url destination;
    bool operator==(const Link&) const = default;
};

struct FontModifier {
    Font font;
    bool operator==(const FontModifier&) const = default;
};
struct ForegroundStyle {
    Color color;
    bool operator==(const ForegroundStyle&) const = default;
};
struct Tracking {
    double amount = 0;
    bool operator==(const Tracking&) const = default;
};
struct LineLimit {
    int lines = 1;
    bool operator==(const LineLimit&) const = default;
};
struct MinimumScaleFactor {
    double factor = 1;
    bool operator==(const MinimumScaleFactor&) const = default;
};
struct Padding {
    EdgeSet edges;
    double amount = 0;
    bool operator==(const Padding&) const = default;
};
/// A fixed width and/or height.
struct Frame {
    std::optional<double> width;
    std::optional<double> height;
    Alignment alignment;
    bool operator==(const Frame&) const = default;
};
/// Bounds on the proposed and reported size; an infinite maximum takes all that is offered.
struct FlexibleFrame {
    std::optional<double> minWidth, idealWidth, maxWidth;
    std::optional<double> minHeight, idealHeight, maxHeight;
    Alignment alignment;
    bool operator==(const FlexibleFrame&) const = default;
};
/// Second child drawn behind the first, sized to it.
struct Background {
    Alignment alignment;
    bool operator==(const Background&) const = default;
};
/// An image stretched to fill its proposal, drawn with high-quality interpolation.
struct Resizable {
    bool operator==(const Resizable&) const = default;
};
/// The URL the host opens for a click outside any link.
struct WidgetUrl {
    Url url;
    bool operator==(const WidgetUrl&) const = default;
};
/// Second child drawn by the host behind the whole widget.
struct ContainerBackground {
    Alignment alignment;
    bool operator==(const ContainerBackground&) const = default;
};
/// What assistive technology reads for the view it wraps, in place of the texts in it: `parts`, in
/// this order, said as one sentence. Draws nothing, and is laid out as the view it wraps.
struct AccessibilityLabel {
    std::vector<Text> parts;
    bool operator==(const AccessibilityLabel&) const = default;
};
/// Makes the view it wraps one element that the keyboard reaches and Enter opens, as a click on it
/// opens the widget's URL. Draws nothing, and is laid out as the view it wraps.
struct AccessibilityElement {
    bool operator==(const AccessibilityElement&) const = default;
};
/// What the widget says of itself, after its name, when the keyboard comes to it: "3 due today".
/// Draws nothing, and is laid out as the view it wraps.
struct AccessibilitySummary {
    Text summary;
    bool operator==(const AccessibilitySummary&) const = default;
};

using Payload = std::variant<Text, ResourceImage, SystemImage, ShapeView, ColorView, Spacer, VStack, HStack, ForEach,
                             Group, Conditional, Empty, Link, FontModifier, ForegroundStyle, Tracking, LineLimit,
                             MinimumScaleFactor, Padding, Frame, FlexibleFrame, Background, Resizable, WidgetUrl,
                             ContainerBackground, AccessibilityLabel, AccessibilityElement, AccessibilitySummary>;

}  // namespace node

/// An immutable view tree; modifiers return a new view that wraps this one, so their order is kept.
class View {
public:
    View(node::Payload payload, std::vector<View> children = {});

    const node::Payload& payload() const { return node_->payload; }
    const std::vector<View>& children() const { return node_->children; }

    template <class Kind>
    const Kind* as() const {
        return std::get_if<Kind>(&node_->payload);
    }

    bool operator==(const View& other) const;

    View font(Font font) const;
    View foregroundStyle(Color color) const;
    View tracking(double amount) const;
    View lineLimit(int lines) const;
    View minimumScaleFactor(double factor) const;
    View padding(EdgeSet edges, double amount) const;
    View frame(std::optional<double> width, std::optional<double> height, Alignment alignment = {}) const;
    View frame(node::FlexibleFrame bounds) const;
    View background(View behind, Alignment alignment = {}) const;
    View resizable() const;
    View widgetUrl(Url url) const;
    View containerBackground(View behind, Alignment alignment = {}) const;
    View accessibilityLabel(std::vector<node::Text> parts) const;
    View accessibilityElement() const;
    View accessibilitySummary(node::Text summary) const;

private:
    struct Node {
        node::Payload payload;
        std::vector<View> children;
    };
    std::shared_ptr<const Node> node_;
};

/// A literal text: `key` is looked up for translation, `arguments` go into its "%lld" places.
View localizedText(std::string key, std::vector<std::int64_t> arguments = {});
/// Data shown exactly as it stands.
View verbatimText(std::string text);
View resourceImage(std::string name, Image image);
View systemImage(std::string name);
View fill(Shape shape, Color color);
View strokeBorder(Shape shape, Color color, double lineWidth);
View colorView(Color color);
View spacer(double minLength = 0);
View vstack(HorizontalAlignment alignment, std::optional<double> spacing, std::vector<View> children);
View hstack(VerticalAlignment alignment, std::optional<double> spacing, std::vector<View> children);
View forEach(std::vector<View> children);
View group(std::vector<View> children);
/// The branch that `condition` picks; only that branch is built.
template <class WhenTrue, class WhenFalse>
View conditional(bool condition, WhenTrue whenTrue, WhenFalse whenFalse) {
    return View(node::Conditional{condition}, {condition ? View(whenTrue()) : View(whenFalse())});
}
View empty();
View link(Url destination, View label);

/// A literal phrase for assistive technology alone, looked up for translation as a literal text is.
node::Text localizedPhrase(std::string key, std::vector<std::int64_t> arguments = {});
/// Data said exactly as it stands.
node::Text verbatimPhrase(std::string text);
/// The present texts, each said as it stands; an absent one is left out.
std::vector<node::Text> verbatimPhrases(std::initializer_list<std::optional<std::string_view>> texts);

}  // namespace kelda
