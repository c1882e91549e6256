#include "render/ReducedImageCache.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kelda {

namespace {

// A face shows one image at a few sizes; more than this means images come and go, so start afresh.
constexpr std::size_t entryLimit = 8;

SurfaceHandle premultipliedSurface(const Image& image, int reduction) {
    const int width = (image.width() + reduction - 1) / reduction;
    const int height = (image.height() + reduction - 1) / reduction;
    SurfaceHandle surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    cairo_surface_flush(surface.get());
    unsigned char* rows = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const std::vector<std::uint8_t> pixels = image.rgba();
    const std::uint8_t* source = pixels.data();
    // Per block: red, green and blue times alpha, alpha times 255, and the pixel count.
    std::vector<std::uint64_t> sums(5 * static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int sourceY = y * reduction; sourceY < std::min((y + 1) * reduction, image.height()); ++sourceY) {
            const std::uint8_t* pixel = source + 4 * static_cast<std::ptrdiff_t>(sourceY) * image.width();
            std::uint64_t* sum = sums.data();
            for (int blockX = 0; blockX < image.width(); blockX += reduction, sum += 5) {
                const int blockEnd = std::min(blockX + reduction, image.width());
                std::uint64_t red = 0, green = 0, blue = 0, alphas = 0;
                for (int sourceX = blockX; sourceX < blockEnd; ++sourceX, pixel += 4) {
                    const std::uint32_t alpha = pixel[3];
                    red += pixel[0] * alpha;
                    green += pixel[1] * alpha;
                    blue += pixel[2] * alpha;
                    alphas += alpha;
                }
                sum[0] += red;
                sum[1] += green;
                sum[2] += blue;
                sum[3] += alphas * 255;
                sum[4] += static_cast<std::uint64_t>(blockEnd - blockX);
            }
        }
        unsigned char* row = rows + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint64_t* sum = &sums[5 * static_cast<std::size_t>(x)];
            const std::uint64_t divisor = 255 * sum[4];
            const auto average = [divisor](std::uint64_t total) { return (total + divisor / 2) / divisor; };
            const auto word = static_cast<std::uint32_t>(average(sum[3]) << 24 | average(sum[0]) << 16 |
                                                         average(sum[1]) << 8 | average(sum[2]));
            std::memcpy(row + 4 * x, &word, sizeof word);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

}  // namespace

cairo_surface_t* ReducedImageCache::surface(const Image& image, int reduction) {
    const auto same = [&](const Entry& entry) {
        return entry.reduction == reduction && entry.image.identity() == image.identity();
    };
    if (const auto found = std::find_if(entries_.begin(), entries_.end(), same); found != entries_.end()) {
        return found->surface.get();
    }
    if (entries_.size() >= entryLimit) entries_.clear();
    return entries_.emplace_back(Entry{image, reduction, premultipliedSurface(image, reduction)}).surface.get();
}

}  // namespace kelda
