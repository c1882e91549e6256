#pragma once

#include <string_view>

namespace kelda {

/// The sizes a widget can be placed in; ours offer small and medium only.
enum class WidgetFamily { systemSmall, systemMedium };

/// The appearance a face is drawn for.
enum class ColorScheme { light, dark };

/// What a face reads from its surroundings when it is built.
struct Environment {
    WidgetFamily family = WidgetFamily::systemSmall;
    ColorScheme scheme = ColorScheme::light;

    bool operator==(const Environment&) const = default;
};

/// The family's name where people type or read it: "small" or "medium".
constexpr std::string_view familyName(WidgetFamily family) {
    return family == WidgetFamily::systemSmall ? "small" : "medium";
}

/// The scheme's name where people type or read it: "light" or "dark".
constexpr std::string_view schemeName(ColorScheme scheme) { return scheme == ColorScheme::dark ? "dark" : "light"; }

}  // namespace kelda
