#include "desktop/windows/SharedTiles.hpp"

#include <algorithm>

namespace kelda {

namespace {

/// Another owner of `surface`'s pixels.
SurfaceHandle shareSurface(const SurfaceHandle& surface) { return SurfaceHandle(cairo_surface_reference(surface.get())); }

}  // namespace

SharedTiles::Shared* SharedTiles::find(const View& face, WidgetFamily family) {
    std::erase_if(shared_, [](const Shared& shared) { return shared.face.expired(); });
    const auto found = std::ranges::find_if(shared_, [&](const Shared& shared) {
        return shared.family == family && *shared.face.lock()->face == face;
    });
    return found == shared_.end() ? nullptr : &*found;
}

std::shared_ptr<const LaidOutFace> SharedTiles::layout(const View& face, WidgetFamily family) {
    if (Shared* shared = find(face, family)) return shared->face.lock();
    auto laidOut = std::make_shared<const LaidOutFace>(renderer_->layout(face, family));
    shared_.push_back(Shared{.face = laidOut, .family = family, .painted = {}});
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
