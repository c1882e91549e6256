#include "style/Palette.hpp"

namespace kelda::Palette {

namespace {

/// The first colour for the dark scheme, the second for every other one.
Color forScheme(ColorScheme scheme, Color dark, Color light) {
    return scheme == ColorScheme::dark ? dark : light;
}

}  // namespace

const Color& coral() {
    // A function-local static: initialised exactly once even when several threads ask first.
    static const Color color = Color::rgb(0xFF, 0x6A, 0x2C);
    return color;
}

Color canvas(ColorScheme scheme) {
    return forScheme(scheme, Color::rgb(0x14, 0x12, 0x10), Color::rgb(0xF2, 0xF0, 0xEC));
}

Color ink(ColorScheme scheme) {
    return forScheme(scheme, Color::rgb(0xF5, 0xF2, 0xEE), Color::rgb(0x1A, 0x14, 0x10));
}

Color muted(ColorScheme scheme) {
    return forScheme(scheme, Color::rgb(0xA0, 0x9A, 0x93), Color::rgb(0x6B, 0x65, 0x5F));
}

Color surface(ColorScheme scheme) {
    return forScheme(scheme, Color::rgb(0x1F, 0x1B, 0x18), Color::white());
}

Color coralInk() {
    return Color::rgb(0x1A, 0x14, 0x10);
}

}  // namespace kelda::Palette
