#include "render/TileRenderer.hpp"

#include <cassert>

#include "render/ShapePath.hpp"
#include "render/WidgetTile.hpp"

namespace kelda {

namespace {

// The host leaves the ink to the face's shell.
constexpr Color startingForeground{0, 0, 0, 1};

}  // namespace

TileRenderer::TileRenderer() : layout_(text_), painter_(text_) {}

RenderedTile TileRenderer::render(const View& face, WidgetFamily family, int scale, TextStyle style) const {
    LaidOutFace laidOut = layout(face, family);
    SurfaceHandle surface = paint(laidOut, family, scale, style);
    return RenderedTile{std::move(laidOut.face), std::move(surface), std::move(laidOut.content)};
}

LaidOutFace TileRenderer::layout(const View& face, WidgetFamily family) const {
    const WidgetTile tile = widgetTile(family);
    auto root = std::make_shared<const View>(face);
    const auto* container = root->as<node::ContainerBackground>();
    const View& content = container ? root->children()[0] : *root;
    std::optional<LayoutBox> background;
    if (container) {
        background = layout_.layout(root->children()[1], Rect{0, 0, tile.size.width, tile.size.height},
                                    startingForeground);
    }
    LayoutBox contentBox = layout_.layout(content, tile.contentArea(), startingForeground);
    return LaidOutFace{std::move(root), std::move(background), std::move(contentBox)};
}

SurfaceHandle TileRenderer::paint(const LaidOutFace& face, WidgetFamily family, int scale, TextStyle style) const {
    const WidgetTile tile = widgetTile(family);
    SurfaceHandle surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(tile.size.width) * scale,
                                                     static_cast<int>(tile.size.height) * scale));
    // A new image is clear already.
    draw(surface.get(), face, family, scale, style);
    return surface;
}

void TileRenderer::paintOver(cairo_surface_t* surface, const LaidOutFace& face, WidgetFamily family, int scale,
                             TextStyle style) const {
    {
        const ContextHandle clearing(cairo_create(surface));
        cairo_set_operator(clearing.get(), CAIRO_OPERATOR_CLEAR);
        cairo_paint(clearing.get());
    }
    draw(surface, face, family, scale, style);
}

void TileRenderer::draw(cairo_surface_t* surface, const LaidOutFace& face, WidgetFamily family, int scale,
                        TextStyle style) const {
    assert(scale >= 1);
    const WidgetTile tile = widgetTile(family);
    const ContextHandle context(cairo_create(surface));
    cairo_scale(context.get(), scale, scale);
    appendContinuousRoundedRect(context.get(), Rect{0, 0, tile.size.width, tile.size.height}, tile.cornerRadius);
    cairo_clip(context.get());
    if (face.background) painter_.paint(context.get(), *face.background, style);
    painter_.paint(context.get(), face.content, style);
    cairo_surface_flush(surface);
}

}  // namespace kelda
