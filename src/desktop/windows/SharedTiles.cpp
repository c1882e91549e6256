#include "desktop/windows/SharedTiles.hpp"

#include <algorithm>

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

SurfaceHandle SharedTiles::paint(const std::shared_ptr<const LaidOutFace>& face, WidgetFamily family, int scale,
                                 TextStyle style) {
    const auto shared = std::ranges::find_if(shared_, [&](const Shared& each) { return each.face.lock() == face; });
    if (shared == shared_.end()) return renderer_->paint(*face, family, scale, style);
    const auto painted = std::ranges::find_if(
        shared->painted, [&](const Painted& each) { return each.scale == scale && each.style == style; });
    if (painted != shared->painted.end()) return shareSurface(painted->surface);
    SurfaceHandle surface = renderer_->paint(*face, family, scale, style);
    shared->painted.push_back(Painted{.scale = scale, .style = style, .surface = shareSurface(surface)});
    return surface;
}

}  // namespace kelda
