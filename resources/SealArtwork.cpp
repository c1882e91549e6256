// Draws KELDA's brand mark, the seal, into resources/seal.png.
//
// Redraw it from the project root with:
//   cmake -S . -B build-seal -DKELDA_BUILD_ARTWORK=ON && cmake --build build-seal --target redraw-seal
//
// The mark is a coral rounded square holding a bold "K" made of a stem and a detached chevron,
// with a cream point in the chevron's mouth.
// It is shown as small as 32 px, so every stroke is thick, every gap is wide and nothing is text.

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>
#include <numbers>

#include "render/PngEncoder.hpp"

namespace {

// The artwork is drawn on a 512-unit grid, into an image half that size in pixels: the largest seal,
// 34 points, is 102 pixels at three pixels per point, and the image is decoded for every face.
constexpr int canvasSize = 512;
constexpr int imageSize = 256;

struct Rgb {
    double red;
    double green;
    double blue;
};

constexpr Rgb rgb(unsigned hex)
{
    return {((hex >> 16) & 0xFFU) / 255.0, ((hex >> 8) & 0xFFU) / 255.0, (hex & 0xFFU) / 255.0};
}

constexpr Rgb coral = rgb(0xFF6A2C);
constexpr Rgb coralLight = rgb(0xFF8B52);
constexpr Rgb coralDeep = rgb(0xE8531C);
constexpr Rgb coralRim = rgb(0xC9431A);
constexpr Rgb ink = rgb(0x1A1410);
constexpr Rgb cream = rgb(0xFFF4E8);

void setColor(cairo_t* cairo, Rgb color, double alpha = 1.0)
{
    cairo_set_source_rgba(cairo, color.red, color.green, color.blue, alpha);
}

void addColorStop(cairo_pattern_t* pattern, double offset, Rgb color, double alpha = 1.0)
{
    cairo_pattern_add_color_stop_rgba(pattern, offset, color.red, color.green, color.blue, alpha);
}

// A rounded square with circular corners; the small inset keeps the antialiased edge on the canvas.
void roundedSquare(cairo_t* cairo, double inset, double radius)
{
    const double low = inset;
    const double high = canvasSize - inset;
    constexpr double quarter = std::numbers::pi / 2;
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, high - radius, low + radius, radius, -quarter, 0);
    cairo_arc(cairo, high - radius, high - radius, radius, 0, quarter);
    cairo_arc(cairo, low + radius, high - radius, radius, quarter, 2 * quarter);
    cairo_arc(cairo, low + radius, low + radius, radius, 2 * quarter, 3 * quarter);
    cairo_close_path(cairo);
}

void drawBadge(cairo_t* cairo)
{
    constexpr double inset = 6;
    constexpr double radius = 118;
    constexpr double rimWidth = 14;

    // The rim is the whole square in a deeper coral; the face sits inside it, so the rim
    // separates the badge from a light canvas without a hairline.
    roundedSquare(cairo, inset, radius);
    setColor(cairo, coralRim);
    cairo_fill(cairo);

    roundedSquare(cairo, inset + rimWidth, radius - rimWidth);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, inset, 0, canvasSize - inset);
    addColorStop(face, 0.0, coralLight);
    addColorStop(face, 0.55, coral);
    addColorStop(face, 1.0, coralDeep);
    cairo_set_source(cairo, face);
    cairo_fill(cairo);
    cairo_pattern_destroy(face);
}

// The glyph: a stem and a chevron, stroked once for the shadow and once for the ink.
void glyphPath(cairo_t* cairo)
{
    cairo_move_to(cairo, 144, 146);
    cairo_line_to(cairo, 144, 366);
    // The chevron's round vertex is held clear of the stem so the gap survives downscaling.
    cairo_move_to(cairo, 342, 146);
    cairo_line_to(cairo, 254, 256);
    cairo_line_to(cairo, 342, 366);
}

// The glance: a cream point in the chevron's mouth, the one light note on the badge.
void glancePath(cairo_t* cairo)
{
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, 380, 256, 30, 0, 2 * std::numbers::pi);
}

void drawGlyph(cairo_t* cairo)
{
    constexpr double strokeWidth = 80;
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cairo, strokeWidth);

    // A soft drop below the shapes lifts them off the face at large sizes and vanishes when small.
    cairo_save(cairo);
    cairo_translate(cairo, 0, 8);
    setColor(cairo, coralRim, 0.55);
    glyphPath(cairo);
    cairo_stroke(cairo);
    glancePath(cairo);
    cairo_fill(cairo);
    cairo_restore(cairo);

    setColor(cairo, ink);
    glyphPath(cairo);
    cairo_stroke(cairo);

    setColor(cairo, cream);
    glancePath(cairo);
    cairo_fill(cairo);
}

}  // namespace

int main(int argumentCount, char** arguments)
{
    // A size draws the application icon of that many pixels, drawn anew rather than shrunk.
    const int size = argumentCount == 3 ? std::atoi(arguments[2]) : imageSize;
    if ((argumentCount != 2 && argumentCount != 3) || size < 16 || size > 1024) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [SIZE, 16 to 1024 pixels]\n", arguments[0]);
        return 2;
    }

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cairo = cairo_create(surface);
    cairo_scale(cairo, static_cast<double>(size) / canvasSize, static_cast<double>(size) / canvasSize);
    cairo_set_antialias(cairo, CAIRO_ANTIALIAS_BEST);

    drawBadge(cairo);
    drawGlyph(cairo);

    cairo_destroy(cairo);
    // Written unfiltered, as the tiles are: the seal is decoded afresh for every face, and undoing
    // PNG's row filters would cost more than inflating the larger file.
    const std::vector<std::uint8_t> png = kelda::encodePng(surface);
    cairo_surface_destroy(surface);
    std::ofstream output(arguments[1], std::ios::binary);
    output.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    output.close();
    if (!output) {
        std::fprintf(stderr, "cannot write %s\n", arguments[1]);
        return 1;
    }
    return 0;
}
