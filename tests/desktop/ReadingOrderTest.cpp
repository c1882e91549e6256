// Which widget the keyboard goes to next: in reading order across the desktop.
#include "desktop/placement/ReadingOrder.hpp"

#include <gtest/gtest.h>

namespace kelda {
namespace {

TEST(ReadingOrder, GoesFromTheTopDownAndLeftToRightRoundTheDesktop) {
    using enum FocusDirection;
    // In host.ini's order: a column down the right edge, beside it one tile level with the top.
    const std::vector<Rect> tiles = {
        {1180, 202, 170, 170},  // 0: second on the right
        {1180, 16, 170, 170},   // 1: top right
        {994, 16, 170, 170},    // 2: top, left of it
        {1180, 388, 364, 170},  // 3: third on the right
    };
    struct Case {
        const char* what;
        std::optional<std::size_t> from;
        FocusDirection direction;
        std::optional<std::size_t> to;
    };
    const Case cases[] = {
        {"from none forward to the first: the top row, leftmost", std::nullopt, forward, 2},
        {"along the top row", 2, forward, 1},
        {"down to the next row", 1, forward, 0},
        {"from the last round to the first", 3, forward, 2},
        {"from none backward to the last", std::nullopt, backward, 3},
        {"backward up a row", 0, backward, 1},
        {"backward from the first round to the last", 2, backward, 3},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        EXPECT_EQ(nextInReadingOrder(tiles, each.from, each.direction), each.to);
    }
    EXPECT_EQ(nextInReadingOrder({tiles[0]}, 0, forward), 0u) << "a lone widget keeps the keyboard";
    EXPECT_EQ(nextInReadingOrder({}, std::nullopt, forward), std::nullopt);
}

}  // namespace
}  // namespace kelda
