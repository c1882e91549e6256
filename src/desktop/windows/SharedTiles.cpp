#include "desktop/windows/SharedTiles.hpp"

#include <algorithm>

#include "render/CairoHandle.hpp"
#include "render/WidgetTile.hpp"

namespace kelda {

namespace {

/// Another owner of `surface`'s pixels.
SurfaceHandle shareSurface(const SurfaceHandle& surface) { return SurfaceHandle(cairo_surface_reference(surface.get())); }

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

SurfaceHandle SharedTiles::draw(const LaidOutFace& face, WidgetFamily family, int scale, TextStyle style,
                                GdkWindow* window) {
    if (!window) return renderer_->paint(face, family, scale, style);
    const Size size = widgetTile(family).size;
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    cairo_surface_t* pixels = staging(window, width * scale, height * scale);
    renderer_->paintOver(pixels, face, family, scale, style);
    SurfaceHandle like(gdk_window_create_similar_surface(window, CAIRO_CONTENT_COLOR_ALPHA, width, height));
    const ContextHandle context(cairo_create(like.get()));
    // The surface counts in points, the image in pixels.
    cairo_scale(context.get(), 1.0 / scale, 1.0 / scale);
    cairo_set_operator(context.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(context.get(), pixels, 0, 0);
    cairo_paint(context.get());
    return like;
}

cairo_surface_t* SharedTiles::staging(GdkWindow* window, int width, int height) {
    GdkScreen* screen = gdk_window_get_screen(window);
    const auto kept = std::ranges::find_if(staging_, [&](const Staging& each) {
        return each.screen == screen && each.width == width && each.height == height;
    });
    if (kept != staging_.end()) return kept->image.get();
    SurfaceHandle image(gdk_window_create_similar_image_surface(window, CAIRO_FORMAT_ARGB32, width, height, 1));
    staging_.push_back(Staging{.screen = screen, .width = width, .height = height, .image = std::move(image)});
    return staging_.back().image.get();
}

SurfaceHandle SharedTiles::paint(const std::shared_ptr<const LaidOutFace>& face, WidgetFamily family, int scale,
                                 TextStyle style, GdkWindow* window) {
    const auto shared = std::ranges::find_if(shared_, [&](const Shared& each) { return each.face.lock() == face; });
    if (shared == shared_.end()) return draw(*face, family, scale, style, window);
    // A surface like one window's serves every window on the same screen.
    GdkScreen* screen = window ? gdk_window_get_screen(window) : nullptr;
    const auto painted = std::ranges::find_if(shared->painted, [&](const Painted& each) {
        return each.scale == scale && each.style == style && each.screen == screen;
    });
    if (painted != shared->painted.end()) return shareSurface(painted->surface);
    SurfaceHandle surface = draw(*face, family, scale, style, window);
    shared->painted.push_back(
        Painted{.screen = screen, .scale = scale, .style = style, .surface = shareSurface(surface)});
    return surface;
}

}  // namespace kelda
