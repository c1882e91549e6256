#include "render/WidgetTile.hpp"

namespace kelda {

WidgetTile widgetTile(WidgetFamily family) {
    return WidgetTile{family == WidgetFamily::systemSmall ? Size{170, 170} : Size{364, 170}};
}

}  // namespace kelda
