/*
 * Formats a colour as hex text, leaving its opacity out.
 */
#include "platform/Color.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelda {

namespace {

unsigned toByte(double component) {
    // Clamping first keeps two hex digits: 1.2 gives 255, 0.5 gives 128.
    return static_cast<unsigned>(std::lround(std::clamp(component, 0.0, 1.0) * 255.0));
}

}  // namespace

std::string hexText(const Color& color) {
    // Seven characters and the terminating null.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", toByte(color.red), toByte(color.green), toByte(color.blue));
    return text;
}

}  // namespace kelda
