#include "render/Painter.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "render/CairoHandle.hpp"
#include "render/ShapePath.hpp"

namespace kelda {

namespace {

// The body style, in force where no font modifier says otherwise, as layout assumes too.
constexpr Font bodyFont{17};

void setColor(cairo_t* context, const Color& color) {
    cairo_set_source_rgba(context, color.red, color.green, color.blue, color.opacity);
}

void paintShape(cairo_t* context, const node::ShapeView& view, const Rect& frame) {
    setColor(context, view.color);
    if (!view.strokeWidth) {
        appendShapePath(context, view.shape, frame);
        cairo_fill(context);
        return;
    }
    // The line's outer edge follows the shape's bounds, so its centre runs half a line width inside.
    const double inset = *view.strokeWidth / 2;
    Shape centreLine = view.shape;
    centreLine.cornerRadius = std::max(centreLine.cornerRadius - inset, 0.0);
    appendShapePath(context, centreLine,
                    Rect{frame.x + inset, frame.y + inset, frame.width - 2 * inset, frame.height - 2 * inset});
    cairo_set_line_width(context, *view.strokeWidth);
    cairo_stroke(context);
}

/// Stretches the image over the whole frame; its aspect ratio is not kept.
void paintImage(cairo_t* context, const Image& image, const Rect& frame, ReducedImageCache& reducedImages) {
    if (frame.width <= 0 || frame.height <= 0 || image.width() == 0 || image.height() == 0) return;
    // The best filter costs in proportion to how far it shrinks, so a large image drawn small is first
    // halved by plain averaging for as long as that keeps at least one pixel per device pixel.
    double pixelWidth = frame.width;
    double pixelHeight = frame.height;
    cairo_user_to_device_distance(context, &pixelWidth, &pixelHeight);
    int reduction = 1;
    while (image.width() / (2.0 * reduction) >= std::abs(pixelWidth) &&
           image.height() / (2.0 * reduction) >= std::abs(pixelHeight)) {
        reduction *= 2;
    }
    cairo_surface_t* surface = reducedImages.surface(image, reduction);
    // The image's own extent in reduced pixels; a block cut short at an edge counts only in part.
    const double width = static_cast<double>(image.width()) / reduction;
    const double height = static_cast<double>(image.height()) / reduction;
    cairo_save(context);
    cairo_translate(context, frame.x, frame.y);
    cairo_scale(context, frame.width / width, frame.height / height);
    cairo_set_source_surface(context, surface, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(context);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BEST);
    // Padding keeps the edges crisp: sampling past them would blend in transparency.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_rectangle(context, 0, 0, width, height);
    cairo_fill(context);
    cairo_restore(context);
}

/// The line width of a symbol drawn in `font`, growing with the weight as the font's strokes do.
double symbolLineWidth(const Font& font) {
    switch (font.weight) {
    case FontWeight::regular: return 0.08 * font.size;
    case FontWeight::medium: return 0.095 * font.size;
    case FontWeight::semibold: return 0.11 * font.size;
    case FontWeight::bold: return 0.13 * font.size;
    case FontWeight::heavy: return 0.15 * font.size;
    }
    return 0.08 * font.size;
}

/// An upward arrow sized to `font`: a stem with an open chevron head, centred in the frame.
void paintUpArrow(cairo_t* context, const Font& font, const Rect& frame, const Color& color) {
    const double lineWidth = symbolLineWidth(font);
    // The ink, round caps included, is about 0.8 em tall; the head's arms leave the tip at 45°.
    const double stemLength = std::max(0.8 * font.size - lineWidth, 0.0);
    const double arm = 0.33 * font.size;
    const double centreX = frame.x + frame.width / 2;
    const double tip = frame.y + (frame.height - stemLength) / 2;
    cairo_move_to(context, centreX - arm, tip + arm);
    cairo_line_to(context, centreX, tip);
    cairo_line_to(context, centreX + arm, tip + arm);
    cairo_move_to(context, centreX, tip);
    cairo_line_to(context, centreX, tip + stemLength);
    setColor(context, color);
    cairo_set_line_width(context, lineWidth);
    cairo_set_line_cap(context, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(context, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(context);
}

// Faint enough to read as "something goes here", in the text's own colour.
constexpr double redactedOpacity = 0.22;

}  // namespace

void Painter::paint(cairo_t* context, const LayoutBox& root, TextStyle style) const {
    paint(context, root, bodyFont, style);
}

void Painter::paint(cairo_t* context, const LayoutBox& box, const Font& font, TextStyle style) const {
    assert(box.view);
    const node::Payload& payload = box.view->payload();
    // Each drawing sets its own source and line style; saving keeps them from leaking to the next.
    cairo_save(context);
    if (std::holds_alternative<node::Text>(payload) && box.text && style == TextStyle::redacted) {
        paintRedacted(context, box);
    } else if (std::holds_alternative<node::Text>(payload) && box.text) {
        text_->draw(context, *box.text, box.frame, box.foreground);
    } else if (const auto* shape = std::get_if<node::ShapeView>(&payload)) {
        paintShape(context, *shape, box.frame);
    } else if (const auto* color = std::get_if<node::ColorView>(&payload)) {
        setColor(context, color->color);
        cairo_rectangle(context, box.frame.x, box.frame.y, box.frame.width, box.frame.height);
        cairo_fill(context);
    } else if (const auto* image = std::get_if<node::ResourceImage>(&payload)) {
        paintImage(context, image->image, box.frame, reducedImages_);
    } else if (const auto* symbol = std::get_if<node::SystemImage>(&payload)) {
        if (symbol->name == "arrow.up") paintUpArrow(context, font, box.frame, box.foreground);
    }
    cairo_restore(context);
    const auto* modifier = std::get_if<node::FontModifier>(&payload);
    for (const LayoutBox* child : drawnChildren(box)) paint(context, *child, modifier ? modifier->font : font, style);
}

void Painter::paintRedacted(cairo_t* context, const LayoutBox& box) const {
    const Color& ink = box.foreground;
    setColor(context, Color{ink.red, ink.green, ink.blue, ink.opacity * redactedOpacity});
    for (const Rect& line : text_->lineFrames(*box.text, box.frame)) {
        // The bar keeps the line's length and most of its height, as the glyphs' body would.
        const double inset = line.height * 0.15;
        const Rect bar{line.x, line.y + inset, line.width, line.height - 2 * inset};
        appendShapePath(context, Shape::roundedRectangle(bar.height / 4), bar);
        cairo_fill(context);
    }
}

std::vector<const LayoutBox*> drawnChildren(const LayoutBox& box) {
    const node::Payload& payload = box.view->payload();
    if (std::holds_alternative<node::Background>(payload) && box.children.size() == 2) {
        return {&box.children[1], &box.children[0]};
    }
    if (std::holds_alternative<node::ContainerBackground>(payload) && !box.children.empty()) {
        return {&box.children[0]};
    }
    std::vector<const LayoutBox*> children;
    children.reserve(box.children.size());
    for (const LayoutBox& child : box.children) children.push_back(&child);
    return children;
}

}  // namespace kelda
