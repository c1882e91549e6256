#include "host/Image.hpp"

#include <png.h>

namespace kelda {

std::optional<Image> Image::load(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return Image(static_cast<int>(image.width), static_cast<int>(image.height), std::move(pixels));
}

}  // namespace kelda
