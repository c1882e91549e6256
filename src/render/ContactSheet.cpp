#include "render/ContactSheet.hpp"

#include <algorithm>

#include "render/PangoText.hpp"

namespace kelda {

namespace {

constexpr double margin = 24;
constexpr double gap = 24;
constexpr double captionGap = 6;
const Color ground = Color::rgb(0xB9, 0xB4, 0xAD);
const Color captionColor = Color::rgb(0x1A, 0x14, 0x10);
const TextRun captionRun{Font{11, FontWeight::medium}};

Size pointSize(const SheetTile& tile, int scale) {
    return Size{static_cast<double>(cairo_image_surface_get_width(tile.surface.get())) / scale,
                static_cast<double>(cairo_image_surface_get_height(tile.surface.get())) / scale};
}

}  // namespace

SurfaceHandle drawContactSheet(const std::vector<std::vector<SheetTile>>& rows, int scale) {
    const PangoText text;
    const double captionHeight = text.measure("Ag", captionRun).size.height;

    double width = 0;
    double height = margin;
    for (const auto& row : rows) {
        double rowWidth = margin;
        double tileHeight = 0;
        for (const SheetTile& tile : row) {
            const Size size = pointSize(tile, scale);
            rowWidth += size.width + gap;
            tileHeight = std::max(tileHeight, size.height);
        }
        width = std::max(width, rowWidth - gap + margin);
        height += tileHeight + captionGap + captionHeight + gap;
    }
    height += margin - gap;

    SurfaceHandle sheet(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width * scale),
                                                   static_cast<int>(height * scale)));
    const ContextHandle context(cairo_create(sheet.get()));
    cairo_t* cr = context.get();
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgb(cr, ground.red, ground.green, ground.blue);
    cairo_paint(cr);

    double y = margin;
    for (const auto& row : rows) {
        double x = margin;
        double tileHeight = 0;
        for (const SheetTile& tile : row) {
            const Size size = pointSize(tile, scale);
            cairo_save(cr);
            // Tiles are already at the sheet's pixel density: place them without resampling.
            cairo_scale(cr, 1.0 / scale, 1.0 / scale);
            cairo_set_source_surface(cr, tile.surface.get(), x * scale, y * scale);
            cairo_paint(cr);
            cairo_restore(cr);
            const TextRun run{captionRun.font, 0, size.width, 1};
            text.draw(cr, PlacedText{tile.caption, run}, Rect{x, y + size.height + captionGap, size.width, captionHeight},
                      captionColor);
            x += size.width + gap;
            tileHeight = std::max(tileHeight, size.height);
        }
        y += tileHeight + captionGap + captionHeight + gap;
    }
    cairo_surface_flush(sheet.get());
    return sheet;
}

}  // namespace kelda
