#pragma once

#include "platform/Environment.hpp"
#include "render/Geometry.hpp"

namespace kelda {

/// The host's geometry for a widget: the tile's size, its corner radius and the content margins.
struct WidgetTile {
    Size size;
    double cornerRadius = 22;
    double contentMargin = 16;

    /// Where the face's content is laid out: the tile inset by the margins.
    Rect contentArea() const {
        return Rect{contentMargin, contentMargin, size.width - 2 * contentMargin, size.height - 2 * contentMargin};
    }
};

/// Small tiles are 170 × 170 points, medium ones 364 × 170.
WidgetTile widgetTile(WidgetFamily family);

}  // namespace kelda
