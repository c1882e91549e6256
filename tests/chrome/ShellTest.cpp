#include "chrome/Shell.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "support/TreeQuery.hpp"

namespace kelda {
namespace {

TEST(Shell, FillsTheWidgetOnTheCanvasWithInkText) {
    struct Case {
        ColorScheme scheme;
        Color canvas;
        Color ink;
    };
    const Case cases[] = {
        {ColorScheme::dark, Color::rgb(0x14, 0x12, 0x10), Color::rgb(0xF5, 0xF2, 0xEE)},
        {ColorScheme::light, Color::rgb(0xF2, 0xF0, 0xEC), Color::rgb(0x1A, 0x14, 0x10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hexText(c.canvas));
        const View view = shell(c.scheme, verbatimText("plain"));

        const auto* background = view.as<node::ContainerBackground>();
        ASSERT_TRUE(background);
        EXPECT_EQ(background->alignment, Alignment::center());
        EXPECT_EQ(*view.children().at(1).as<node::ColorView>(), node::ColorView{c.canvas});
        EXPECT_EQ(testing::findText(view, "plain")->color, c.ink);

        const auto frames = testing::nodesOf<node::FlexibleFrame>(view);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames.front()->maxWidth, std::numeric_limits<double>::infinity());
        EXPECT_EQ(frames.front()->maxHeight, std::numeric_limits<double>::infinity());
        EXPECT_EQ(frames.front()->minWidth, std::nullopt);
        EXPECT_EQ(frames.front()->alignment, Alignment::topLeading());
    }
}

}  // namespace
}  // namespace kelda
