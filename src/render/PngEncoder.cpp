#include "render/PngEncoder.hpp"

#include <png.h>

#include <cassert>
#include <csetjmp>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kelda {

namespace {

/// Where libpng's callbacks leave the bytes and any failure, since they cannot throw through C.
struct Output {
    std::vector<std::uint8_t> bytes;
    std::string error;
};

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* output = static_cast<Output*>(png_get_io_ptr(png));
    bool outOfMemory = false;
    try {
        output->bytes.insert(output->bytes.end(), data, data + length);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    // Raised outside the handler: png_error leaves by longjmp, which must not skip a live exception.
    if (outOfMemory) png_error(png, "out of memory");
}

// libpng's own flush would take the output for a FILE.
void flushNothing(png_structp) {}

void recordError(png_structp png, png_const_charp message) {
    static_cast<Output*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

/// One row of premultiplied native-endian ARGB words as straight-alpha RGBA bytes. Tiles are mostly
/// opaque, so only the edges of shapes and glyphs and the corners outside the tile pay for division.
void unpremultiplyRow(const unsigned char* source, int width, std::uint8_t* rgba) {
    for (int x = 0; x < width; ++x, rgba += 4) {
        std::uint32_t pixel;
        std::memcpy(&pixel, source + 4 * x, sizeof pixel);
        const std::uint32_t alpha = pixel >> 24;
        if (alpha == 255) {
            rgba[0] = static_cast<std::uint8_t>(pixel >> 16);
            rgba[1] = static_cast<std::uint8_t>(pixel >> 8);
            rgba[2] = static_cast<std::uint8_t>(pixel);
            rgba[3] = 255;
            continue;
        }
        const auto straight = [alpha](std::uint32_t value) {
            return static_cast<std::uint8_t>(alpha == 0 ? 0 : ((value & 0xFF) * 255 + alpha / 2) / alpha);
        };
        rgba[0] = straight(pixel >> 16);
        rgba[1] = straight(pixel >> 8);
        rgba[2] = straight(pixel);
        rgba[3] = static_cast<std::uint8_t>(alpha);
    }
}

/// Writes the whole file; false when libpng failed. libpng fails by longjmp back to here, which skips
/// destructors, so nothing in this function owns memory: the caller holds the row and the output.
bool writePng(png_structp png, png_infop info, cairo_surface_t* surface, std::uint8_t* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The fastest deflate level, unfiltered: tiles are mostly flat colour, which deflate packs well
    // as it is; the files come out a little larger, written several times faster than by default.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        unpremultiplyRow(data + static_cast<std::ptrdiff_t>(y) * stride, width, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::vector<std::uint8_t> encodePng(cairo_surface_t* surface) {
    assert(cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE);
    assert(cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32);
    cairo_surface_flush(surface);

    Output output;
    std::vector<std::uint8_t> row(4 * static_cast<std::size_t>(cairo_image_surface_get_width(surface)));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, recordError, ignoreWarning);
    if (!png) throw std::runtime_error("could not start writing a PNG");
    png_infop info = png_create_info_struct(png);
    bool written = false;
    if (info) {
        png_set_write_fn(png, &output, appendBytes, flushNothing);
        written = writePng(png, info, surface, row.data());
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!written) throw std::runtime_error("could not write a PNG: " + (info ? output.error : "out of memory"));
    return std::move(output.bytes);
}

}  // namespace kelda
