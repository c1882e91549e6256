#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kelda::testing {

/// Straight-alpha RGBA pixels, row after row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    /// The first of the four bytes of the pixel in column `x` and row `y`.
    std::size_t offset(int x, int y) const { return (static_cast<std::size_t>(y) * width + x) * 4; }
};

/// The pixels of a PNG, or nothing when the bytes are not one.
std::optional<Picture> decodePng(const std::vector<std::uint8_t>& bytes);

/// `picture` as PNG bytes.
std::vector<std::uint8_t> encodePicture(const Picture& picture);

/// The whole content of the file at `path`; nothing when it cannot be read.
std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);
/// Replaces the file at `path` with `bytes`.
void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

/// How far two drawings of the same picture may drift apart: antialiasing may differ a little
/// between builds and drawing paths; shapes and glyphs may not.
struct PixelTolerance {
    /// The largest difference allowed in any channel of a pixel.
    int perChannel = 24;
    /// The share of compared pixels that may exceed it.
    double share = 0.002;
};

/// Which pixels a comparison looks at.
enum class PixelSelection {
    every,
    /// Only those fully opaque in the expected picture, for comparing with a screen, where
    /// whatever lies under a translucent edge shows through.
    opaqueInExpected,
};

/// How two pictures of the same size compare.
struct PictureComparison {
    std::size_t compared = 0;
    std::size_t differing = 0;

    bool within(const PixelTolerance& tolerance) const {
        return static_cast<double>(differing) <= tolerance.share * static_cast<double>(compared);
    }
};

/// Counts the selected pixels whose channels differ beyond `tolerance.perChannel`; pictures of
/// different sizes differ everywhere.
PictureComparison comparePictures(const Picture& expected, const Picture& actual, const PixelTolerance& tolerance,
                                  PixelSelection selection = PixelSelection::every);

/// Red where the pictures differ beyond the tolerance, a faint copy of the expected picture elsewhere.
Picture differencePicture(const Picture& expected, const Picture& actual, const PixelTolerance& tolerance,
                          PixelSelection selection = PixelSelection::every);

/// Writes `<folder>/<stem>-expected.png`, `-actual.png` and `-diff.png`, and returns the common
/// prefix of their paths for a failure message.
std::string writeFailurePictures(const std::filesystem::path& folder, const std::string& stem,
                                 const Picture& expected, const Picture& actual, const PixelTolerance& tolerance,
                                 PixelSelection selection = PixelSelection::every);

}  // namespace kelda::testing
