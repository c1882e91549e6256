#include "platform/Image.hpp"

#include <png.h>

#include <fstream>
#include <iterator>

namespace kelda {

namespace {

struct Decoded {
    int width;
    int height;
    std::vector<std::uint8_t> rgba;
};

std::optional<Decoded> decode(const std::vector<std::uint8_t>& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return Decoded{static_cast<int>(image.width), static_cast<int>(image.height), std::move(rgba)};
}

}  // namespace

std::optional<Image> Image::load(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    auto png = std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(file),
                                                           std::istreambuf_iterator<char>());
    if (file.bad()) return std::nullopt;
    // Decoded whole once, so that an image cut short or corrupt is refused here rather than drawn.
    const std::optional<Decoded> decoded = decode(*png);
    if (!decoded) return std::nullopt;
    return Image(decoded->width, decoded->height, std::move(png));
}

std::vector<std::uint8_t> Image::rgba() const {
    std::optional<Decoded> decoded = decode(*png_);
    // These bytes decoded when loaded; should memory run out now, the image shows as transparent.
    if (!decoded) return std::vector<std::uint8_t>(4 * static_cast<std::size_t>(width_) * height_);
    return std::move(decoded->rgba);
}

}  // namespace kelda
