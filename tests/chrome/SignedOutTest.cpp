#include "chrome/SignedOut.hpp"

#include <gtest/gtest.h>

#include "support/TreeQuery.hpp"

namespace kelda {
namespace {

TEST(SignedOut, AsksToSignInAndOpensTheApplication) {
    const struct {
        ColorScheme scheme;
        Color ink;
    } cases[] = {{ColorScheme::dark, Color::rgb(0xF5, 0xF2, 0xEE)}, {ColorScheme::light, Color::rgb(0x1A, 0x14, 0x10)}};
    for (const auto& c : cases) {
        const View view = signedOut(c.scheme);
        EXPECT_EQ(testing::widgetUrl(view), "kelda:///home");
        EXPECT_EQ(testing::texts(view), std::vector<std::string>{"Open KELDA to sign in"});
        const auto request = testing::findText(view, "Open KELDA to sign in");
        EXPECT_EQ(request->color, c.ink);
        EXPECT_EQ(request->font, (Font{13, FontWeight::semibold}));

        const auto frames = testing::nodesOf<node::Frame>(view);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames.front()->width, 26);  // the seal
        const auto stacks = testing::nodesOf<node::VStack>(view);
        ASSERT_EQ(stacks.size(), 1u);
        EXPECT_EQ(*stacks.front(), (node::VStack{HorizontalAlignment::leading, 6}));
        EXPECT_EQ(testing::nodesOf<node::FlexibleFrame>(view).front()->alignment, Alignment::leading());
    }
}

}  // namespace
}  // namespace kelda
