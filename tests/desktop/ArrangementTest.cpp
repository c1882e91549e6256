#include "desktop/placement/Arrangement.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "render/WidgetTile.hpp"

namespace kelda {
namespace {

// A second monitor to the right of a first one, so that every case also checks the offset.
const Rect monitor{1366, 0, 1366, 768};

TEST(DraggedPlacement, SnapsToTheGridAndToTheMarginNearAnEdgeAndStaysOnTheMonitor) {
    struct Case {
        const char* what;
        Anchor anchor;
        WidgetFamily family;
        Point origin;
        Point expected;
    };
    const Case cases[] = {
        {"on the grid as dropped", Anchor::topLeft, WidgetFamily::systemMedium, {1366 + 136, 40}, {136, 40}},
        {"to the nearest grid line", Anchor::topLeft, WidgetFamily::systemMedium, {1366 + 139, 251}, {136, 248}},
        {"from the right and bottom edges", Anchor::bottomRight, WidgetFamily::systemSmall,
         {1366 + 1366 - 170 - 99, 768 - 170 - 203}, {96, 200}},
        {"near the anchored edges, at the margin", Anchor::topLeft, WidgetFamily::systemSmall, {1366 + 5, 20},
         {16, 16}},
        {"near the far edges, at the margin from them", Anchor::topLeft, WidgetFamily::systemSmall,
         {1366 + 1366 - 170 - 20, 768 - 170 - 3}, {1366 - 170 - 16, 768 - 170 - 16}},
        {"past an edge, back on the monitor", Anchor::topRight, WidgetFamily::systemMedium, {1366 + 1300, -90},
         {16, 16}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const Placement placement{.group = "g", .family = each.family, .anchor = each.anchor, .x = 300, .y = 300};
        const Placement dropped = draggedPlacement(placement, each.origin, monitor);
        EXPECT_EQ(dropped.x, each.expected.x);
        EXPECT_EQ(dropped.y, each.expected.y);
        EXPECT_EQ(dropped.anchor, each.anchor);
        EXPECT_EQ(dropped.group, "g");
    }
}

TEST(FirstFreeSpot, GoesDownTheRightEdgeThenColumnByColumnKeepingTheMargin) {
    const Size medium = widgetTile(WidgetFamily::systemMedium).size;
    const double right = monitor.x + monitor.width;
    /// A tile whose top-right corner is `fromRight` points from the monitor's right edge and `top` from its top.
    const auto tile = [&](Size size, double fromRight, double top) {
        return Rect{right - fromRight - size.width, top, size.width, size.height};
    };
    // Four medium tiles fill the right edge, bar the bottom 16 points and the margins between them.
    std::vector<Rect> column;
    for (double top = 16; top + medium.height <= 768 - 16; top += medium.height + 16) {
        column.push_back(tile(medium, 16, top));
    }
    ASSERT_EQ(column.size(), 4u);
    std::vector<Rect> columnWithGap = column;
    columnWithGap.erase(columnWithGap.begin() + 1);

    struct Case {
        const char* what;
        WidgetFamily family;
        std::vector<Rect> taken;
        std::optional<Point> expected;
    };
    const Case cases[] = {
        {"an empty monitor: its top-right corner", WidgetFamily::systemMedium, {}, Point{16, 16}},
        {"a full column: the next one to its left", WidgetFamily::systemMedium, column, Point{16 + 364 + 16, 16}},
        {"a gap in the column: the gap", WidgetFamily::systemSmall, columnWithGap, Point{16, 16 + 170 + 16}},
        {"tiles on another monitor do not count", WidgetFamily::systemSmall, {Rect{1000, 16, 364, 170}}, Point{16, 16}},
        {"a full monitor: nothing", WidgetFamily::systemSmall, {Rect{monitor.x, 0, monitor.width, 700}},
         std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const Placement wanted{.group = "new", .family = each.family, .anchor = Anchor::bottomLeft, .monitors = {1}};
        const std::optional<Placement> found = firstFreeSpot(wanted, monitor, each.taken);
        ASSERT_EQ(found.has_value(), each.expected.has_value());
        if (!found) continue;
        EXPECT_EQ(found->x, each.expected->x);
        EXPECT_EQ(found->y, each.expected->y);
        EXPECT_EQ(found->anchor, Anchor::topRight);
        EXPECT_EQ(found->monitors, std::vector<MonitorName>{1});
        const Rect frame = tileFrame(*found, monitor);
        for (const Rect& other : each.taken) {
            const bool apart = frame.x >= other.x + other.width + 16 || other.x >= frame.x + frame.width + 16 ||
                               frame.y >= other.y + other.height + 16 || other.y >= frame.y + frame.height + 16;
            EXPECT_TRUE(apart) << "closer than 16 points to a tile at " << other.x << ", " << other.y;
        }
    }
}

TEST(LeftOffDesktop, NamesTheFirstGroupPastTheMostTheHostPlaces) {
    struct Case {
        std::size_t groups;
        std::optional<std::string> said;
    };
    const Case cases[] = {
        {placedWidgetsAtMost, std::nullopt},
        {placedWidgetsAtMost + 1, "[g100]: left off the desktop, which holds 100 widgets at most"},
        {placedWidgetsAtMost + 2,
         "[g100] and the 1 group after it: left off the desktop, which holds 100 widgets at most"},
        {10'000, "[g100] and the 9899 groups after it: left off the desktop, which holds 100 widgets at most"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.groups);
        std::vector<Placement> placements;
        for (std::size_t index = 0; index < each.groups; ++index) {
            placements.push_back(Placement{.group = "g" + std::to_string(index)});
        }
        EXPECT_EQ(leftOffDesktop(placements), each.said);
    }
}

}  // namespace
}  // namespace kelda
