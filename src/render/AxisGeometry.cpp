#include "render/AxisGeometry.hpp"

#include <algorithm>

namespace kelda::layout {

AxisAlignment onAxis(HorizontalAlignment alignment) {
    switch (alignment) {
        case HorizontalAlignment::leading: return AxisAlignment::start;
        case HorizontalAlignment::center: return AxisAlignment::center;
        case HorizontalAlignment::trailing: return AxisAlignment::end;
    }
    return AxisAlignment::center;
}

AxisAlignment onAxis(VerticalAlignment alignment) {
    switch (alignment) {
        case VerticalAlignment::top: return AxisAlignment::start;
        case VerticalAlignment::center: return AxisAlignment::center;
        case VerticalAlignment::bottom: return AxisAlignment::end;
    }
    return AxisAlignment::center;
}

double offset(double freeLength, AxisAlignment alignment) {
    switch (alignment) {
        case AxisAlignment::start: return 0;
        case AxisAlignment::center: return freeLength / 2;
        case AxisAlignment::end: return freeLength;
    }
    return 0;
}

Rect aligned(Size size, Rect area, Alignment alignment) {
    return Rect{area.x + offset(area.width - size.width, onAxis(alignment.horizontal)),
                area.y + offset(area.height - size.height, onAxis(alignment.vertical)), size.width, size.height};
}

Rect united(Rect a, Rect b) {
    const double left = std::min(a.x, b.x);
    const double top = std::min(a.y, b.y);
    const double right = std::max(a.x + a.width, b.x + b.width);
    const double bottom = std::max(a.y + a.height, b.y + b.height);
    return Rect{left, top, right - left, bottom - top};
}

}  // namespace kelda::layout
