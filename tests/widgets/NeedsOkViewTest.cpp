#include "widgets/NeedsOkView.hpp"

#include <gtest/gtest.h>

#include "FaceTestSupport.hpp"

namespace kelda {
namespace {

using namespace testing;

std::string withGlance(std::string_view glance) {
    return R"({"signed_in": true, "written_at": 1765000000, "glance": {)" + std::string(glance) + "}}";
}

constexpr std::string_view fiveItems = R"("needs_ok": {"count": 9, "items": [
    {"title": "Email", "detail": "Gmail", "agent": {"name": "Vela", "color": "#8B5CF6"}, "href": "/approvals/1"},
    {"title": "Reel", "agent": {"color": "nonsense"}, "detail": "Instagram", "href": "approvals/2"},
    {"title": "Note", "agent": {"name": "Castor"}},
    {"title": "Fourth"},
    {"title": "Fifth"}]})";

TEST(NeedsOkView, SmallShowsTheCountAndTheFirstTitle) {
    struct Case {
        const char* glance;
        std::vector<std::string> texts;
        Color countColor;
        const char* url;
    };
    const Color ink = lightColors.ink;
    const Case cases[] = {
        {"", {"NEEDS YOUR OK", "0", "Nothing waiting on you"}, ink, "kelda:///home"},
        {R"("needs_ok": {"count": 4, "items": []})", {"NEEDS YOUR OK", "4", "Nothing waiting on you"}, coral, "kelda:///home"},
        {R"("needs_ok": {"count": -1, "items": [{"title": "First", "href": "/a"}]})", {"NEEDS YOUR OK", "-1", "First"}, ink,
         "kelda:///a"},
        {R"("needs_ok": {"count": 1, "items": [{"detail": "untitled"}]})", {"NEEDS YOUR OK", "1", "Nothing waiting on you"},
         coral, "kelda:///home"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glance);
        const View view = NeedsOkView{entryWith(withGlance(c.glance))}.body(smallLight);
        EXPECT_EQ(texts(view), c.texts);
        EXPECT_EQ(colorOf(view, c.texts[1]), c.countColor);
        EXPECT_EQ(findText(view, c.texts[2])->lineLimit, 2);
        EXPECT_TRUE(links(view).empty());
        EXPECT_EQ(widgetUrl(view), c.url);
    }
}

TEST(NeedsOkView, MediumListsTheFirstThreeApprovals) {
    const View view = NeedsOkView{entryWith(withGlance(fiveItems))}.body(mediumDark);
    EXPECT_EQ(texts(view), (std::vector<std::string>{"NEEDS YOUR OK", "9", "Email", "Vela \u00B7 Gmail", "Reel",
                                                     "Instagram", "Note", "Castor"}));
    EXPECT_EQ(widgetUrl(view), "kelda:///home");
    const auto rows = links(view);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].url, "kelda:///approvals/1");
    EXPECT_EQ(rows[1].url, "kelda:///home");
    EXPECT_EQ(rows[2].url, "kelda:///home");

    // Agent dots: their own colour, else coral.
    std::vector<Color> dots;
    for (const node::ShapeView& circle : shapesOf(view, ShapeKind::circle)) dots.push_back(circle.color);
    const std::vector<Color> expected = {Color::rgb(0x8B, 0x5C, 0xF6), coral, coral};
    EXPECT_TRUE(std::search(dots.begin(), dots.end(), expected.begin(), expected.end()) != dots.end());
}

TEST(NeedsOkView, MediumWithoutItemsSaysSoWithoutAFooter) {
    for (const char* glance : {"", R"("needs_ok": {"count": 4})"}) {
        SCOPED_TRACE(glance);
        const View view = NeedsOkView{entryWith(R"({"signed_in": true, "written_at": 0, "glance": {)" + std::string(glance) + "}}")}
                              .body(mediumLight);
        const auto shown = texts(view);
        EXPECT_EQ(shown.back(), "Nothing needs your OK right now.");
        EXPECT_EQ(colorOf(view, "Nothing needs your OK right now."), lightColors.muted);
    }
    EXPECT_EQ(texts(NeedsOkView{entryWith(withGlance(R"("needs_ok": {"count": 4})"))}.body(mediumLight)),
              (std::vector<std::string>{"NEEDS YOUR OK", "4", "Nothing needs your OK right now."}));
}

TEST(NeedsOkView, DrawsRowsInTheSchemesColours) {
    for (const SchemeColors& colors : {darkColors, lightColors}) {
        const View view = NeedsOkView{entryWith(withGlance(fiveItems))}.body(colors.environment);
        EXPECT_EQ(colorOf(view, "Email"), colors.ink);
        EXPECT_EQ(findText(view, "Email")->lineLimit, 1);
        EXPECT_EQ(colorOf(view, "Vela \u00B7 Gmail"), colors.muted);
        const node::ShapeView row{Shape::roundedRectangle(10), colors.surface, std::nullopt};
        EXPECT_EQ(shapesOf(view, ShapeKind::roundedRectangle), std::vector(3, row));
    }
}

}  // namespace
}  // namespace kelda
