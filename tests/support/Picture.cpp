#include "support/Picture.hpp"

#include <png.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kelda::testing {

namespace {

bool selected(const Picture& expected, std::size_t at, PixelSelection selection) {
    return selection == PixelSelection::every || expected.rgba[at + 3] == 255;
}

bool differs(const Picture& expected, const Picture& actual, std::size_t at, int perChannel) {
    for (std::size_t channel = 0; channel < 4; ++channel) {
        if (std::abs(expected.rgba[at + channel] - actual.rgba[at + channel]) > perChannel) return true;
    }
    return false;
}

}  // namespace

std::optional<Picture> decodePng(const std::vector<std::uint8_t>& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    Picture picture{static_cast<int>(image.width), static_cast<int>(image.height),
                    std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) return std::nullopt;
    return picture;
}

std::vector<std::uint8_t> encodePicture(const Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgba.data(), 0, nullptr);
    std::vector<std::uint8_t> bytes(size);
    png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.rgba.data(), 0, nullptr);
    return bytes;
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

PictureComparison comparePictures(const Picture& expected, const Picture& actual, const PixelTolerance& tolerance,
                                  PixelSelection selection) {
    PictureComparison comparison;
    const bool sameSize = expected.width == actual.width && expected.height == actual.height;
    for (std::size_t at = 0; at < expected.rgba.size(); at += 4) {
        if (!selected(expected, at, selection)) continue;
        ++comparison.compared;
        if (!sameSize || differs(expected, actual, at, tolerance.perChannel)) ++comparison.differing;
    }
    return comparison;
}

Picture differencePicture(const Picture& expected, const Picture& actual, const PixelTolerance& tolerance,
                          PixelSelection selection) {
    Picture difference{expected.width, expected.height, std::vector<std::uint8_t>(expected.rgba.size())};
    const bool sameSize = expected.width == actual.width && expected.height == actual.height;
    for (std::size_t at = 0; at < difference.rgba.size(); at += 4) {
        const bool marked = selected(expected, at, selection) &&
                            (!sameSize || differs(expected, actual, at, tolerance.perChannel));
        const auto faint = static_cast<std::uint8_t>(expected.rgba[at] / 4 + 180);
        difference.rgba[at] = marked ? 255 : faint;
        difference.rgba[at + 1] = marked ? 0 : faint;
        difference.rgba[at + 2] = marked ? 0 : faint;
        difference.rgba[at + 3] = 255;
    }
    return difference;
}

std::string writeFailurePictures(const std::filesystem::path& folder, const std::string& stem,
                                 const Picture& expected, const Picture& actual, const PixelTolerance& tolerance,
                                 PixelSelection selection) {
    std::filesystem::create_directories(folder);
    const std::string prefix = (folder / stem).string();
    writeBytes(prefix + "-expected.png", encodePicture(expected));
    writeBytes(prefix + "-actual.png", encodePicture(actual));
    writeBytes(prefix + "-diff.png", encodePicture(differencePicture(expected, actual, tolerance, selection)));
    return prefix;
}

}  // namespace kelda::testing
