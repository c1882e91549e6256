#pragma once

#include <memory>
#include <optional>

#include "platform/Environment.hpp"
#include "platform/View.hpp"
#include "render/CairoHandle.hpp"
#include "render/LayoutBox.hpp"
#include "render/LayoutEngine.hpp"
#include "render/Painter.hpp"
#include "render/PangoText.hpp"

namespace kelda {

/// A face laid out on its widget tile, nothing drawn yet: enough to know where a click lands and
/// what assistive technology reads.
struct LaidOutFace {
    /// The face the boxes point into, on the heap so that moving keeps those pointers valid.
    std::shared_ptr<const View> face;
    /// What the face's container draws behind its content, over the whole tile; none without one.
    std::optional<LayoutBox> background;
    /// The face's content, in points from the tile's top-left corner.
    LayoutBox content;
};

/// A face drawn on its widget tile, with its content as laid out for hit-testing.
struct RenderedTile {
    /// The face the boxes point into, on the heap so that moving the tile keeps those pointers valid.
    std::shared_ptr<const View> face;
    /// The tile's pixels: premultiplied ARGB32, the tile's size in points times the scale.
    SurfaceHandle surface;
    /// The face's content, in points from the tile's top-left corner.
    LayoutBox content;
};

/// Draws faces as the host shows them: the container background over the whole tile, the content
/// inside the margins, all clipped to the tile's rounded shape. One per thread: its text set-up is
/// reused from tile to tile.
class TileRenderer {
public:
    TileRenderer();

    /// Draws `face` on a tile of `family` at `scale` pixels per point (at least 1); a placeholder
    /// draws its texts redacted.
    RenderedTile render(const View& face, WidgetFamily family, int scale = 2, TextStyle style = TextStyle::shown) const;
    /// Lays `face` out on a tile of `family`, as `render` does before it draws.
    LaidOutFace layout(const View& face, WidgetFamily family) const;
    /// Draws a face laid out on a tile of `family` at `scale` pixels per point (at least 1).
    SurfaceHandle paint(const LaidOutFace& face, WidgetFamily family, int scale, TextStyle style) const;
    /// Draws it as `paint` does, in place of whatever `surface` held: an ARGB32 image of the tile's
    /// size in pixels, as one drawn again and again to hand its pixels on.
    void paintOver(cairo_surface_t* surface, const LaidOutFace& face, WidgetFamily family, int scale,
                   TextStyle style) const;

private:
    /// Draws the face on `surface`, an ARGB32 image of the tile's size in pixels that is clear.
    void draw(cairo_surface_t* surface, const LaidOutFace& face, WidgetFamily family, int scale, TextStyle style) const;

    // Set up once: loading the fonts costs far more than drawing a tile.
    PangoText text_;
    LayoutEngine layout_;
    Painter painter_;
};

}  // namespace kelda
