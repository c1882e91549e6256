#include "render/PngEncoder.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstring>

#include "render/CairoHandle.hpp"

namespace kelda {
namespace {

struct Case {
    std::uint32_t premultiplied;  // Cairo's native-endian ARGB word
    std::array<int, 4> rgba;      // what the file holds: straight alpha
};

constexpr Case cases[] = {
    {0xFF102030, {0x10, 0x20, 0x30, 0xFF}},  // opaque: unchanged
    {0x00000000, {0, 0, 0, 0}},              // clear
    {0x80400080, {0x80, 0, 0xFF, 0x80}},     // half covered: each channel doubled
    {0x33331A00, {0xFF, 0x82, 0, 0x33}},     // faint: divided by a fifth
    {0x01010101, {0xFF, 0xFF, 0xFF, 0x01}},  // the faintest white
};

TEST(PngEncoder, RoundTripsEveryPixelUnpremultiplied) {
    // Rows wider than one pixel and several of them, each starting at a different case, so a stride
    // or row-order slip shows up.
    constexpr int width = 7;
    constexpr int height = 3;
    constexpr int caseCount = static_cast<int>(std::size(cases));
    const SurfaceHandle surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::memcpy(data + y * stride + 4 * x, &cases[(x + y) % caseCount].premultiplied, 4);
        }
    }
    cairo_surface_mark_dirty(surface.get());

    const std::vector<std::uint8_t> file = encodePng(surface.get());

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size())) << image.message;
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    ASSERT_EQ(image.width, static_cast<png_uint_32>(width));
    ASSERT_EQ(image.height, static_cast<png_uint_32>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            SCOPED_TRACE(::testing::Message() << "pixel " << x << ", " << y);
            const std::uint8_t* read = &pixels[4 * (y * width + x)];
            const auto& expected = cases[(x + y) % caseCount].rgba;
            for (int channel = 0; channel < 4; ++channel) EXPECT_NEAR(read[channel], expected[channel], 1) << channel;
        }
    }
}

}  // namespace
}  // namespace kelda
