#pragma once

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

}  // namespace kelda
