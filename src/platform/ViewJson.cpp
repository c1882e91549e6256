/*
 * Turns a view tree into JSON, depth first: each node becomes an object with its kind under
 * "type", its own values next and its child objects under "children". viewJson walks the tree and
 * parameters picks the fields for one payload, with small helpers for enums, edges, lengths and
 * texts. Texts go out as the user would see them, so the result depends on the catalogues
 * adoptUserLanguage has loaded; before that call, keys stand for themselves. The ordered JSON type
 * keeps fields in the order they are written here.
 */
#include "platform/ViewJson.hpp"

#include <cmath>

#include "platform/Localization.hpp"

namespace kelda {

namespace {

using Json = nlohmann::ordered_json;

// Joins several lambdas into one callable whose overloads std::visit chooses from by payload type.
// There is no catch-all lambda, so a payload kind added to the variant without one here fails to
// compile.
template <class... Visitors>
struct Overloaded : Visitors... {
    using Visitors::operator()...;
};
// Spelled out for compilers without deduction from aggregate initialisation (clang before 17).
template <class... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

const char* name(HorizontalAlignment alignment) {
    switch (alignment) {
        case HorizontalAlignment::leading: return "leading";
        case HorizontalAlignment::center: return "center";
        case HorizontalAlignment::trailing: return "trailing";
    }
    // Reached only by a value outside the enumerators. Having no default case lets the compiler
    // warn when a new enumerator lacks a name.
    return "center";
}

const char* name(VerticalAlignment alignment) {
    switch (alignment) {
        case VerticalAlignment::top: return "top";
        case VerticalAlignment::center: return "center";
        case VerticalAlignment::bottom: return "bottom";
    }
    return "center";
}

const char* name(FontWeight weight) {
    switch (weight) {
        case FontWeight::regular: return "regular";
        case FontWeight::medium: return "medium";
        case FontWeight::semibold: return "semibold";
        case FontWeight::bold: return "bold";
        case FontWeight::heavy: return "heavy";
    }
    return "regular";
}

const char* name(ShapeKind kind) {
    switch (kind) {
        case ShapeKind::circle: return "circle";
        case ShapeKind::capsule: return "capsule";
        case ShapeKind::roundedRectangle: return "rounded_rectangle";
    }
    return "circle";
}

Json alignmentJson(Alignment alignment) {
    return Json{{"horizontal", name(alignment.horizontal)}, {"vertical", name(alignment.vertical)}};
}

Json edgesJson(EdgeSet edges) {
    // Starts as an array so that no edges gives [] rather than null. Names follow this fixed
    // order: EdgeSet::horizontal() gives ["leading", "trailing"].
    Json names = Json::array();
    if (edges.top) names.push_back("top");
    if (edges.leading) names.push_back("leading");
    if (edges.bottom) names.push_back("bottom");
    if (edges.trailing) names.push_back("trailing");
    return names;
}

/// Lengths as numbers; an unbounded one as the text "infinity", which JSON has no number for.
Json lengthJson(std::optional<double> length) {
    // Null marks a length that was not given, which is not the same as 0.
    if (!length) return nullptr;
    // Checked before the plain number, as the library would dump an infinite one as null, the same
    // as an unset length.
    if (std::isinf(*length)) return "infinity";
    return *length;
}

/// A text as shown, arguments inserted.
std::string shown(const node::Text& text) {
    // Verbatim content skips both lookup and insertion, so a "%lld" in data survives. The key
    // "%lld due" with the argument 3 and no translation gives "3 due".
    return text.verbatim ? text.content : localizedString(text.content, text.arguments);
}

Json parameters(const node::Payload& payload) {
    return std::visit(
        Overloaded{
            [](const node::Text& text) {
                return Json{{"type", "text"}, {"text", shown(text)}, {"verbatim", text.verbatim}};
            },
            [](const node::ResourceImage& image) {
                // Only the name and size are written, not the pixels.
                return Json{{"type", "image"}, {"resource", image.name}, {"pixel_width", image.image.width()},
                            {"pixel_height", image.image.height()}};
            },
            [](const node::SystemImage& image) { return Json{{"type", "system_image"}, {"name", image.name}}; },
            [](const node::ShapeView& shape) {
                Json json{{"type", "shape"}, {"shape", name(shape.shape.kind)}};
                // Circles and capsules get no radius field; their factories set it to 0.
                if (shape.shape.kind == ShapeKind::roundedRectangle) json["corner_radius"] = shape.shape.cornerRadius;
                // The colour goes under one key or the other, so the presence of "stroke_border"
                // or "fill" tells how the shape is drawn; a line width comes only with the former.
                if (shape.strokeWidth) {
                    json["stroke_border"] = hexText(shape.color);
                    json["line_width"] = *shape.strokeWidth;
                } else {
                    json["fill"] = hexText(shape.color);
                }
                return json;
            },
            [](const node::ColorView& color) { return Json{{"type", "color"}, {"color", hexText(color.color)}}; },
            [](const node::Spacer& spacer) { return Json{{"type", "spacer"}, {"min_length", spacer.minLength}}; },
            [](const node::VStack& stack) {
                return Json{{"type", "vstack"}, {"alignment", name(stack.alignment)}, {"spacing", lengthJson(stack.spacing)}};
            },
            [](const node::HStack& stack) {
                return Json{{"type", "hstack"}, {"alignment", name(stack.alignment)}, {"spacing", lengthJson(stack.spacing)}};
            },
            [](const node::ForEach&) { return Json{{"type", "for_each"}}; },
            [](const node::Group&) { return Json{{"type", "group"}}; },
            [](const node::Conditional& conditional) {
                // The child that viewJson adds is the chosen branch; conditional never builds the
                // other, so this flag tells which one it is.
                return Json{{"type", "conditional"}, {"condition", conditional.condition}};
            },
            [](const node::Empty&) { return Json{{"type", "empty"}}; },
            [](const node::Link& link) { return Json{{"type", "link"}, {"url", link.destination.text()}}; },
            [](const node::FontModifier& font) {
                return Json{{"type", "font"}, {"size", font.font.size}, {"weight", name(font.font.weight)}};
            },
            [](const node::ForegroundStyle& style) {
                return Json{{"type", "foreground_style"}, {"color", hexText(style.color)}};
            },
            [](const node::Tracking& tracking) { return Json{{"type", "tracking"}, {"amount", tracking.amount}}; },
            [](const node::LineLimit& limit) { return Json{{"type", "line_limit"}, {"lines", limit.lines}}; },
            [](const node::MinimumScaleFactor& scale) {
                return Json{{"type", "minimum_scale_factor"}, {"factor", scale.factor}};
            },
            [](const node::Padding& padding) {
                return Json{{"type", "padding"}, {"edges", edgesJson(padding.edges)}, {"amount", padding.amount}};
            },
            [](const node::Frame& frame) {
                return Json{{"type", "frame"},
                            {"width", lengthJson(frame.width)},
                            {"height", lengthJson(frame.height)},
                            {"alignment", alignmentJson(frame.alignment)}};
            },
            [](const node::FlexibleFrame& frame) {
                // All six bounds are written even when unset, as null; an infinite maxWidth gives
                // "max_width": "infinity".
                return Json{{"type", "flexible_frame"},
                            {"min_width", lengthJson(frame.minWidth)},
                            {"ideal_width", lengthJson(frame.idealWidth)},
                            {"max_width", lengthJson(frame.maxWidth)},
                            {"min_height", lengthJson(frame.minHeight)},
                            {"ideal_height", lengthJson(frame.idealHeight)},
                            {"max_height", lengthJson(frame.maxHeight)},
                            {"alignment", alignmentJson(frame.alignment)}};
            },
            [](const node::Background& background) {
                return Json{{"type", "background"}, {"alignment", alignmentJson(background.alignment)}};
            },
            [](const node::Resizable&) { return Json{{"type", "resizable"}}; },
            [](const node::WidgetUrl& url) { return Json{{"type", "widget_url"}, {"widget_url", url.url.text()}}; },
            [](const node::ContainerBackground& background) {
                return Json{{"type", "container_background"}, {"alignment", alignmentJson(background.alignment)}};
            },
            [](const node::AccessibilityLabel& label) {
                Json parts = Json::array();
                // Each part is translated by itself and stays a separate array element, in order;
                // joining them into one sentence is left to whoever reads the JSON.
                for (const node::Text& part : label.parts) parts.push_back(shown(part));
                return Json{{"type", "accessibility_label"}, {"parts", std::move(parts)}};
            },
            [](const node::AccessibilityElement&) { return Json{{"type", "accessibility_element"}}; },
            [](const node::AccessibilitySummary& summary) {
                return Json{{"type", "accessibility_summary"}, {"summary", shown(summary.summary)}};
            },
        },
        payload);
}

}  // namespace

nlohmann::ordered_json viewJson(const View& view) {
    Json json = parameters(view.payload());
    // A leaf keeps this empty array, so "children" is present on each node.
    Json children = Json::array();
    // The recursion goes as deep as the tree, and a subtree shared by several parents is written
    // out in full under each.
    for (const View& child : view.children()) children.push_back(viewJson(child));
    json["children"] = std::move(children);
    return json;
}

}  // namespace kelda
