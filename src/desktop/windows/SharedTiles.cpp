#include "desktop/windows/SharedTiles.hpp"

#include <algorithm>

#include "render/WidgetTile.hpp"

namespace kelda {

namespace {

/// Another owner of `surface`'s pixels.
SurfaceHandle shareSurface(const SurfaceHandle& surface) { return SurfaceHandle(cairo_surface_reference(surface.get())); }

/// `face` drawn at `scale` pixels per point, on a surface like `window`'s when there is one.
SurfaceHandle drawn(const TileRenderer& renderer, const LaidOutFace& face, WidgetFamily family, int scale,
                    TextStyle style, GdkWindow* window) {
    SurfaceHandle pixels = renderer.paint(face, family, scale, style);
    if (!window) return pixels;
    cairo_surface_set_device_scale(pixels.get(), scale, scale);
    const Size size = widgetTile(family).size;
    SurfaceHandle like(gdk_window_create_similar_surface(window, CAIRO_CONTENT_COLOR_ALPHA, static_cast<int>(size.width),
                                                         static_cast<int>(size.height)));
    cairo_t* context = cairo_create(like.get());
    cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(context, pixels.get(), 0, 0);
    cairo_paint(context);
    cairo_destroy(context);
    return like;
}

}  // namespace

std::shared_ptr<const LaidOutFace> SharedTiles::face(const GlanceConfiguration& widget,
                                                     const std::shared_ptr<const GlanceEntry>& entry,
                                                     Environment environment) {
    std::erase_if(shared_, [](const Shared& shared) { return shared.face.expired(); });
    const auto built = std::ranges::find_if(
        shared_, [&](const Shared& shared) { return shared.builtFrom(widget, entry, environment); });
    if (built != shared_.end()) return built->face.lock();
    const View face = widget.content(*entry, environment);
    const auto same = std::ranges::find_if(shared_, [&](const Shared& shared) {
        return shared.environment.family == environment.family && *shared.face.lock()->face == face;
    });
    if (same != shared_.end()) {
        // The windows to come with this entry find it without building the face again.
        same->widget = &widget;
        same->entry = entry;
        same->environment = environment;
        return same->face.lock();
    }
    auto laidOut = std::make_shared<const LaidOutFace>(renderer_->layout(face, environment.family));
    shared_.push_back(Shared{.face = laidOut, .widget = &widget, .entry = entry, .environment = environment, .painted = {}});
    return laidOut;
}

SurfaceHandle SharedTiles::paint(const std::shared_ptr<const LaidOutFace>& face, WidgetFamily family, int scale,
                                 TextStyle style, GdkWindow* window) {
    const auto shared = std::ranges::find_if(shared_, [&](const Shared& each) { return each.face.lock() == face; });
    if (shared == shared_.end()) return drawn(*renderer_, *face, family, scale, style, window);
    // A surface like one window's serves every window on the same screen.
    GdkScreen* screen = window ? gdk_window_get_screen(window) : nullptr;
    const auto painted = std::ranges::find_if(shared->painted, [&](const Painted& each) {
        return each.scale == scale && each.style == style && each.screen == screen;
    });
    if (painted != shared->painted.end()) return shareSurface(painted->surface);
    SurfaceHandle surface = drawn(*renderer_, *face, family, scale, style, window);
    shared->painted.push_back(
        Painted{.screen = screen, .scale = scale, .style = style, .surface = shareSurface(surface)});
    return surface;
}

}  // namespace kelda
