#include "desktop/windows/KeyboardFocus.hpp"

#include "render/ShapePath.hpp"
#include "style/Palette.hpp"

namespace kelda {

namespace {

constexpr double ringWidth = 2;
// A gap of the background between link and ring keeps the ring apart from a coral button.
constexpr double ringGap = 2;
// From the link's outline to the middle of the ring's stroke.
constexpr double ringOutset = ringGap + ringWidth / 2;

bool isLink(const AccessibleElement& element) { return element.role == AccessibleElement::Role::link; }

}  // namespace

std::optional<std::size_t> nextLink(const AccessibleContent& content, std::optional<std::size_t> current,
                                    FocusDirection direction) {
    const std::size_t count = content.elements.size();
    if (count == 0) return std::nullopt;
    // Without a focus, forward starts before the first element and backward after the last.
    const std::size_t step = direction == FocusDirection::forward ? 1 : count - 1;
    std::size_t index = current ? *current : (direction == FocusDirection::forward ? count - 1 : 0);
    for (std::size_t tried = 0; tried < count; ++tried) {
        index = (index + step) % count;
        if (isLink(content.elements[index])) return index;
    }
    return std::nullopt;
}

std::optional<std::size_t> linkAfterChange(const AccessibleContent& content, const AccessibleElement& focused,
                                           std::size_t index) {
    std::optional<std::size_t> nearestSameUrl;
    std::optional<std::size_t> nearest;
    const auto distance = [index](std::size_t other) { return other > index ? other - index : index - other; };
    const auto nearer = [&](std::size_t candidate, const std::optional<std::size_t>& best) {
        return !best || distance(candidate) < distance(*best);
    };
    for (std::size_t candidate = 0; candidate < content.elements.size(); ++candidate) {
        const AccessibleElement& element = content.elements[candidate];
        if (!isLink(element)) continue;
        if (nearer(candidate, nearest)) nearest = candidate;
        if (element.url != focused.url) continue;
        if (element.name == focused.name) return candidate;
        if (nearer(candidate, nearestSameUrl)) nearestSameUrl = candidate;
    }
    return nearestSameUrl ? nearestSameUrl : nearest;
}

void drawFocusRing(cairo_t* context, const AccessibleElement& link) {
    const Rect& frame = link.frame;
    const Rect bounds{frame.x - ringOutset, frame.y - ringOutset, frame.width + 2 * ringOutset,
                      frame.height + 2 * ringOutset};
    cairo_save(context);
    cairo_new_path(context);
    if (!link.outline) {
        cairo_rectangle(context, bounds.x, bounds.y, bounds.width, bounds.height);
    } else if (link.outline->kind == ShapeKind::roundedRectangle) {
        // Grown with the bounds, so that the ring runs parallel to the corners it surrounds.
        appendShapePath(context, Shape::roundedRectangle(link.outline->cornerRadius + ringOutset), bounds);
    } else {
        appendShapePath(context, *link.outline, bounds);
    }
    const Color& coral = Palette::coral();
    cairo_set_source_rgb(context, coral.red, coral.green, coral.blue);
    cairo_set_line_width(context, ringWidth);
    cairo_stroke(context);
    cairo_restore(context);
}

}  // namespace kelda
