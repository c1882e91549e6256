#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "platform/Environment.hpp"
#include "render/TileRenderer.hpp"
#include "timeline/GlanceEntry.hpp"
#include "widgets/KELDAWidgets.hpp"

namespace kelda {

/// The faces on the desktop, built, laid out and drawn once however many windows show them:
/// widgets of one kind in one family and scheme, fed the same entry, show the same face, and ten
/// of them cost what one does. A face stays while a window shows it, and goes with the last one.
class SharedTiles {
public:
    /// `renderer` must outlive the tiles.
    explicit SharedTiles(const TileRenderer& renderer) : renderer_(&renderer) {}

    /// The face `widget` shows for `entry` in `environment`, laid out: the one a window showing it
    /// has already, else built and laid out now.
    std::shared_ptr<const LaidOutFace> face(const GlanceConfiguration& widget,
                                            const std::shared_ptr<const GlanceEntry>& entry, Environment environment);
    /// `face`, from `face()`, drawn at `scale` pixels per point: the pixels drawn for another
    /// window where it shows the face the same way, else drawn now. Given a window, on a surface
    /// like its own: under X11 a pixmap that the display server holds, so that the host keeps no
    /// copy of a face's pixels and each frame copies them within the server.
    SurfaceHandle paint(const std::shared_ptr<const LaidOutFace>& face, WidgetFamily family, int scale,
                        TextStyle style, GdkWindow* window = nullptr);

private:
    struct Painted {
        /// The screen of the window the surface is like; none for plain pixels.
        GdkScreen* screen;
        int scale;
        TextStyle style;
        SurfaceHandle surface;
    };
    /// A face on show, and what it was last built from.
    struct Shared {
        std::weak_ptr<const LaidOutFace> face;
        const GlanceConfiguration* widget;
        std::weak_ptr<const GlanceEntry> entry;
        Environment environment;
        std::vector<Painted> painted;

        /// Whether it was built by `widget` from `entry` in `environment`. An entry gone may have
        /// left its address to another, but locks to nothing.
        bool builtFrom(const GlanceConfiguration& by, const std::shared_ptr<const GlanceEntry>& from,
                       Environment in) const {
            return widget == &by && environment == in && entry.lock() == from;
        }
    };

    /// The image that faces of one size are drawn on before they go to a window's display server:
    /// memory that the server reads as well, kept from face to face, so that no face is copied into
    /// such memory first, nor is the memory mapped, and faulted in, anew for every face.
    struct Staging {
        GdkScreen* screen;
        int width;
        int height;
        SurfaceHandle image;
    };

    /// `face` drawn at `scale`, on a surface like `window`'s when there is one.
    SurfaceHandle draw(const LaidOutFace& face, WidgetFamily family, int scale, TextStyle style, GdkWindow* window);
    /// The staging image for `window`'s screen and a tile `width` × `height` pixels.
    cairo_surface_t* staging(GdkWindow* window, int width, int height);

    const TileRenderer* renderer_;
    std::vector<Shared> shared_;
    std::vector<Staging> staging_;
};

}  // namespace kelda
