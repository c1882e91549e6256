#pragma once

#include <cstdint>
#include <string>

namespace kelda {

/// An sRGB colour; every component lies between 0 and 1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;

    bool operator==(const Color&) const = default;

    /// The opaque colour of three bytes, each read as byte / 255.
    static constexpr Color rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        return Color{red / 255.0, green / 255.0, blue / 255.0, 1};
    }

    static constexpr Color white() { return Color{1, 1, 1, 1}; }
};

/// The colour as "#RRGGBB", each component rounded to the nearest byte.
std::string hexText(const Color& color);

}  // namespace kelda
