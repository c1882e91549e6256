#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <ostream>

#include "render/LayoutBox.hpp"

namespace kelda::testing {

/// Boxes for `view` and everything under it, all at `frame`, as a chain of modifiers lays out.
inline LayoutBox boxTree(const View& view, Rect frame) {
    LayoutBox box{.view = &view, .frame = frame};
    for (const View& child : view.children()) box.children.push_back(boxTree(child, frame));
    return box;
}

/// One pixel of an ARGB32 surface, premultiplied as Cairo keeps it.
struct Pixel {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 0;
    bool operator==(const Pixel&) const = default;
};

inline std::ostream& operator<<(std::ostream& stream, const Pixel& pixel) {
    return stream << "rgba(" << pixel.red << ", " << pixel.green << ", " << pixel.blue << ", " << pixel.alpha << ")";
}

/// The pixel in column `x` and row `y`.
inline Pixel pixelAt(cairo_surface_t* surface, int x, int y) {
    cairo_surface_flush(surface);
    std::uint32_t word;
    std::memcpy(&word, cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + 4 * x,
                sizeof word);
    return Pixel{static_cast<int>(word >> 16 & 0xFF), static_cast<int>(word >> 8 & 0xFF),
                 static_cast<int>(word & 0xFF), static_cast<int>(word >> 24)};
}

/// Whether two pixels differ by at most `tolerance` in every component.
inline bool near(const Pixel& a, const Pixel& b, int tolerance) {
    const auto close = [tolerance](int x, int y) { return x - y <= tolerance && y - x <= tolerance; };
    return close(a.red, b.red) && close(a.green, b.green) && close(a.blue, b.blue) && close(a.alpha, b.alpha);
}

}  // namespace kelda::testing
