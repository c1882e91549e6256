#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace kelda {

/// Decoded pixels, shared and never changed: 8-bit RGBA rows, not premultiplied.
class Image {
public:
    /// The PNG at `path`, or nothing when it is missing or cannot be read as an image.
    static std::optional<Image> load(const std::filesystem::path& path);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& rgba() const { return *rgba_; }

    bool operator==(const Image& other) const {
        return width_ == other.width_ && height_ == other.height_ && (rgba_ == other.rgba_ || *rgba_ == *other.rgba_);
    }

private:
    Image(int width, int height, std::shared_ptr<const std::vector<std::uint8_t>> rgba)
        : width_(width), height_(height), rgba_(std::move(rgba)) {}

    int width_;
    int height_;
    std::shared_ptr<const std::vector<std::uint8_t>> rgba_;
};

}  // namespace kelda
