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

    // Where every tile goes, worked out once; the sheet's size follows from the last of them.
    std::vector<std::vector<Rect>> places;
    double width = 0;
    double y = margin;
    for (const auto& row : rows) {
        std::vector<Rect>& rowPlaces = places.emplace_back();
        double x = margin;
        double tileHeight = 0;
        for (const SheetTile& tile : row) {
            const Size size = pointSize(tile, scale);
            rowPlaces.push_back(Rect{x, y, size.width, size.height});
            x += size.width + gap;
            tileHeight = std::max(tileHeight, size.height);
        }
        width = std::max(width, x - gap + margin);
        y += tileHeight + captionGap + captionHeight + gap;
    }
    const double height = y - gap + margin;

    SurfaceHandle sheet(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width * scale),
                                                   static_cast<int>(height * scale)));
    const ContextHandle context(cairo_create(sheet.get()));
    cairo_t* cr = context.get();
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgb(cr, ground.red, ground.green, ground.blue);
    cairo_paint(cr);

    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t column = 0; column < rows[row].size(); ++column) {
            const SheetTile& tile = rows[row][column];
            const Rect& place = places[row][column];
            cairo_save(cr);
            // Tiles are already at the sheet's pixel density: place them without resampling.
            cairo_scale(cr, 1.0 / scale, 1.0 / scale);
            cairo_set_source_surface(cr, tile.surface.get(), place.x * scale, place.y * scale);
            cairo_paint(cr);
            cairo_restore(cr);
            const TextRun run{captionRun.font, 0, place.width, 1};
            text.draw(cr, PlacedText{tile.caption, run},
                      Rect{place.x, place.y + place.height + captionGap, place.width, captionHeight}, captionColor);
        }
    }
    cairo_surface_flush(sheet.get());
    return sheet;
}

}  // namespace kelda
