#include "render/WidgetTile.hpp"

#include <gtest/gtest.h>

namespace kelda {
namespace {

TEST(WidgetTile, LaysContentOutInsideTheMargins) {
    EXPECT_EQ(widgetTile(WidgetFamily::systemSmall).contentArea(), (Rect{16, 16, 138, 138}));
    EXPECT_EQ(widgetTile(WidgetFamily::systemMedium).contentArea(), (Rect{16, 16, 332, 138}));
    EXPECT_EQ(widgetTile(WidgetFamily::systemMedium).cornerRadius, 22);
}

}  // namespace
}  // namespace kelda
