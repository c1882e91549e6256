#include "widgets/AskView.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "FaceTestSupport.hpp"

namespace kelda {
namespace {

using namespace testing;

TEST(AskView, IsTheSameLauncherForEveryEntry) {
    const View expected = AskView{entryWith(R"({"signed_in": true, "glance": {}})")}.body(smallDark);
    for (const GlanceEntry& entry : {GlanceEntry{Date{drawingDate}, std::nullopt}, entryWith(R"({"signed_in": false})")}) {
        const View view = AskView{entry}.body(smallDark);
        EXPECT_EQ(viewJsonText(view), viewJsonText(expected));
        EXPECT_EQ(texts(view), (std::vector<std::string>{"Ask KELDA", "Start a new chat\u2026"}));
        EXPECT_EQ(widgetUrl(view), "kelda://ask");
        EXPECT_TRUE(links(view).empty());
    }
}

TEST(AskView, DrawsTheFieldInTheSchemesColours) {
    for (const SchemeColors& colors : {darkColors, lightColors}) {
        SCOPED_TRACE(hexText(colors.ink));
        const View view = AskView{GlanceEntry{}}.body(colors.environment);
        EXPECT_EQ(colorOf(view, "Ask KELDA"), colors.ink);
        EXPECT_EQ(findText(view, "Ask KELDA")->font, (Font{15, FontWeight::heavy}));
        const auto hint = findText(view, "Start a new chat\u2026");
        EXPECT_EQ(hint->color, colors.muted);
        EXPECT_EQ(hint->lineLimit, 1);

        EXPECT_EQ(shapesOf(view, ShapeKind::circle).back(), (node::ShapeView{Shape::circle(), coral, std::nullopt}));
        EXPECT_EQ(shapesOf(view, ShapeKind::capsule),
                  (std::vector{node::ShapeView{Shape::capsule(), colors.surface, std::nullopt}}));

        const auto arrows = nodesOf<node::SystemImage>(view);
        ASSERT_EQ(arrows.size(), 1u);
        EXPECT_EQ(arrows.front()->name, "arrow.up");
        EXPECT_EQ(*nodesOf<node::Frame>(view).back(), (node::Frame{20, 20, Alignment::center()}));
        const auto styles = nodesOf<node::ForegroundStyle>(view);
        EXPECT_NE(std::find_if(styles.begin(), styles.end(),
                               [](const node::ForegroundStyle* style) { return style->color == coralInk; }),
                  styles.end());
    }
}

}  // namespace
}  // namespace kelda
