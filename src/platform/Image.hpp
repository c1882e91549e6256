#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace kelda {

/// A PNG image, shared and never changed. It is kept as the file's bytes, known to decode: its
/// pixels take four bytes each, many times the file, and drawing needs them only long enough to
/// make the smaller copy it shows.
class Image {
public:
    /// The PNG at `path`, or nothing when it is missing or cannot be read as an image.
    static std::optional<Image> load(const std::filesystem::path& path);

    int width() const { return width_; }
    int height() const { return height_; }
    /// The pixels, decoded anew on each call: 8-bit RGBA rows, not premultiplied.
    std::vector<std::uint8_t> rgba() const;
    /// The same for every copy of one loaded image, and different for any two alive at once.
    const void* identity() const { return png_.get(); }

    bool operator==(const Image& other) const {
        return width_ == other.width_ && height_ == other.height_ && (png_ == other.png_ || *png_ == *other.png_);
    }

private:
    Image(int width, int height, std::shared_ptr<const std::vector<std::uint8_t>> png)
        : width_(width), height_(height), png_(std::move(png)) {}

    int width_;
    int height_;
    std::shared_ptr<const std::vector<std::uint8_t>> png_;
};

}  // namespace kelda
