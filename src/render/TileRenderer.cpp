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
    assert(scale >= 1);
    const WidgetTile tile = widgetTile(family);
    const Rect tileBounds{0, 0, tile.size.width, tile.size.height};
    auto root = std::make_shared<const View>(face);
    const auto* container = root->as<node::ContainerBackground>();
    const View& content = container ? root->children()[0] : *root;

    SurfaceHandle surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(tile.size.width) * scale,
                                                     static_cast<int>(tile.size.height) * scale));
    const ContextHandle context(cairo_create(surface.get()));
    cairo_scale(context.get(), scale, scale);
    appendContinuousRoundedRect(context.get(), tileBounds, tile.cornerRadius);
    cairo_clip(context.get());
    if (container) {
        painter_.paint(context.get(), layout_.layout(root->children()[1], tileBounds, startingForeground), style);
    }
    LayoutBox contentBox = layout_.layout(content, tile.contentArea(), startingForeground);
    painter_.paint(context.get(), contentBox, style);
    cairo_surface_flush(surface.get());
    return RenderedTile{std::move(root), std::move(surface), std::move(contentBox)};
}

}  // namespace kelda
