#pragma once

#include <memory>
#include <vector>

#include "render/TileRenderer.hpp"

namespace kelda {

/// The faces on the desktop, laid out and drawn once however many windows show them: widgets of
/// one kind in one family and scheme show the same face, and ten of them cost what one does. A
/// face stays while a window shows it, and goes with the last one.
class SharedTiles {
public:
    /// `renderer` must outlive the tiles.
    explicit SharedTiles(const TileRenderer& renderer) : renderer_(&renderer) {}

    /// `face` laid out on a tile of `family`: the same as a window showing it already has, else
    /// laid out now.
    std::shared_ptr<const LaidOutFace> layout(const View& face, WidgetFamily family);
    /// `face`, from `layout`, drawn at `scale` pixels per point: the pixels drawn for another
    /// window where it shows the face the same way, else drawn now.
    SurfaceHandle paint(const std::shared_ptr<const LaidOutFace>& face, WidgetFamily family, int scale,
                        TextStyle style);

private:
    struct Painted {
        int scale;
        TextStyle style;
        SurfaceHandle surface;
    };
    struct Shared {
        std::weak_ptr<const LaidOutFace> face;
        WidgetFamily family;
        std::vector<Painted> painted;
    };

    /// The face's entry, with the faces no window shows any longer dropped.
    Shared* find(const View& face, WidgetFamily family);

    const TileRenderer* renderer_;
    std::vector<Shared> shared_;
};

}  // namespace kelda
