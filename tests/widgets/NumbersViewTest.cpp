#include "widgets/NumbersView.hpp"

#include <gtest/gtest.h>

#include "FaceTestSupport.hpp"

namespace kelda {
namespace {

using namespace testing;

std::string withGlance(std::string_view glance) {
    return R"({"signed_in": true, "written_at": 1765000000, "glance": {)" + std::string(glance) + "}}";
}

constexpr std::string_view fiveNumbers = R"("numbers": {"period": "today", "items": [
    {"key": "revenue", "label": "Revenue", "value": "$4,280"},
    {"key": "leads", "value": "12"},
    {"key": "ad_spend", "label": "Ad spend"},
    {"label": "Fourth", "value": "4"},
    {"label": "Fifth", "value": "5"}]})";

TEST(NumbersView, ShowsTheFirstThreeFiguresInBothFamilies) {
    const View small = NumbersView{entryWith(withGlance(fiveNumbers))}.body(smallLight);
    EXPECT_EQ(texts(small), (std::vector<std::string>{"TODAY", "$4,280", "Revenue", "12", "", "\u2014", "Ad spend"}));
    EXPECT_EQ(nodesOf<node::Spacer>(small).size(), 1u);  // the header's only
    EXPECT_EQ(findText(small, "$4,280")->minimumScaleFactor, 0.7);
    EXPECT_EQ(findText(small, "$4,280")->lineLimit, 1);

    const View medium = NumbersView{entryWith(withGlance(fiveNumbers))}.body(mediumDark);
    EXPECT_EQ(texts(medium),
              (std::vector<std::string>{"TODAY\u2019S NUMBERS", "$4,280", "Revenue", "12", "", "\u2014", "Ad spend"}));
    EXPECT_EQ(findText(medium, "$4,280")->minimumScaleFactor, 0.6);
    EXPECT_EQ(nodesOf<node::HStack>(medium).size(), 2u);  // the header and the row of tiles
    for (const View& view : {small, medium}) {
        EXPECT_EQ(widgetUrl(view), "kelda:///numbers");
    }
}

TEST(NumbersView, ExplainsWhyThereAreNoFigures) {
    struct Case {
        const char* glance;
        const char* notice;
    };
    const Case cases[] = {
        {R"("role": "member")", "Numbers are for owners and admins."},
        {R"("role": "owner")", "Numbers are for owners and admins."},
        {R"("numbers": {"period": "Today", "items": [{"value": "1"}]})", "No numbers for today yet"},
        {R"("numbers": {"period": "yesterday", "items": [{"value": "1"}]})", "No numbers for today yet"},
        {R"("numbers": {"items": [{"value": "1"}]})", "No numbers for today yet"},
        {R"("numbers": {"period": "today", "items": []})", "No numbers for today yet"},
        {R"("numbers": {"period": "today"})", "No numbers for today yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glance);
        for (const SchemeColors& colors : {darkColors, lightColors}) {
            const View view = NumbersView{entryWith(withGlance(c.glance))}.body(colors.environment);
            EXPECT_EQ(texts(view), (std::vector<std::string>{"TODAY\u2019S NUMBERS", c.notice}));
            EXPECT_EQ(colorOf(view, c.notice), colors.muted);
            EXPECT_EQ(widgetUrl(view), "kelda:///numbers");
        }
    }
}

TEST(NumbersView, DrawsTilesOnTheSurface) {
    for (const SchemeColors& colors : {darkColors, lightColors}) {
        const View view = NumbersView{entryWith(withGlance(fiveNumbers))}.body(colors.environment);
        EXPECT_EQ(colorOf(view, "$4,280"), colors.ink);
        EXPECT_EQ(colorOf(view, "Revenue"), colors.muted);
        const node::ShapeView tile{Shape::roundedRectangle(12), colors.surface, std::nullopt};
        EXPECT_EQ(shapesOf(view, ShapeKind::roundedRectangle), std::vector(3, tile));
    }
}

}  // namespace
}  // namespace kelda
