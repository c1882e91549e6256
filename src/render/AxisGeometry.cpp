#include "render/AxisGeometry.hpp"

#include <algorithm>

namespace kelda::layout {

double offset(double freeLength, HorizontalAlignment alignment) {
    switch (alignment) {
        case HorizontalAlignment::leading: return 0;
        case HorizontalAlignment::center: return freeLength / 2;
        case HorizontalAlignment::trailing: return freeLength;
    }
    return 0;
}

double offset(double freeLength, VerticalAlignment alignment) {
    switch (alignment) {
        case VerticalAlignment::top: return 0;
        case VerticalAlignment::center: return freeLength / 2;
        case VerticalAlignment::bottom: return freeLength;
    }
    return 0;
}

double offset(double freeLength, CrossAlignment alignment) {
    switch (alignment) {
        case CrossAlignment::start: return 0;
        case CrossAlignment::center: return freeLength / 2;
        case CrossAlignment::end: return freeLength;
    }
    return 0;
}

Rect aligned(Size size, Rect area, Alignment alignment) {
    return Rect{area.x + offset(area.width - size.width, alignment.horizontal),
                area.y + offset(area.height - size.height, alignment.vertical), size.width, size.height};
}

Rect united(Rect a, Rect b) {
    const double left = std::min(a.x, b.x);
    const double top = std::min(a.y, b.y);
    const double right = std::max(a.x + a.width, b.x + b.width);
    const double bottom = std::max(a.y + a.height, b.y + b.height);
    return Rect{left, top, right - left, bottom - top};
}

}  // namespace kelda::layout
