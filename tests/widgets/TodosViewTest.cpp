#include "widgets/TodosView.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "FaceTestSupport.hpp"

namespace kelda {
namespace {

using namespace testing;

std::string todos(std::string_view section) {
    return R"({"signed_in": true, "written_at": 1765000000, "glance": {"todos": )" + std::string(section) + "}}";
}

constexpr std::string_view fiveItems = R"([
    {"title": "One", "time": "14:30", "href": "/todos/1", "overdue": true},
    {"title": "Two", "href": "todos/2"},
    {"title": "Three", "time": "noon"},
    {"title": "Four", "time": "09:05", "href": "/todos/4"},
    {"title": "Five", "time": "10:00", "href": "/todos/5"}])";

TEST(TodosView, ListsTheFirstRowsPerFamilyWithTimesOnlyInMedium) {
    const std::string file = todos(R"({"count": 7, "overdue": 2, "items": )" + std::string(fiveItems) + "}");
    const View small = TodosView{entryWith(file)}.body(smallLight);
    EXPECT_EQ(texts(small), (std::vector<std::string>{"DUE TODAY", "7", "One", "Two", "Three"}));

    const View medium = TodosView{entryWith(file)}.body(mediumLight);
    EXPECT_EQ(texts(medium),
              (std::vector<std::string>{"DUE TODAY", "7", "One", "2:30 PM", "Two", "Three", "noon", "Four", "9:05 AM"}));
    EXPECT_EQ(widgetUrl(medium), "kelda:///todos");

    const auto rows = links(medium);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].url, "kelda:///todos/1");
    EXPECT_EQ(rows[1].url, "kelda:///home");
    EXPECT_EQ(rows[2].url, "kelda:///home");
    EXPECT_EQ(rows[3].url, "kelda:///todos/4");
}

TEST(TodosView, ShowsNothingDueWithTheOverdueCount) {
    struct Case {
        const char* section;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {R"({"count": 0, "overdue": 3, "items": []})", {"DUE TODAY", "Nothing due today.", "3 overdue"}},
        {R"({"overdue": 1})", {"DUE TODAY", "Nothing due today.", "1 overdue"}},
        {R"({"overdue": 0})", {"DUE TODAY", "Nothing due today."}},
        {R"({"overdue": -2, "count": 4})", {"DUE TODAY", "4", "Nothing due today."}},
        {R"({"count": 2, "overdue": 5, "items": [{"title": "Only"}]})", {"DUE TODAY", "2", "Only"}},
        {R"({"items": [{"title": "A"}, {"title": "B"}, {"title": "C"}]})", {"DUE TODAY", "A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        const View view = TodosView{entryWith(todos(c.section))}.body(mediumDark);
        EXPECT_EQ(texts(view), c.texts);
        EXPECT_EQ(widgetUrl(view), "kelda:///todos");
    }
    const View overdue = TodosView{entryWith(todos(R"({"overdue": 3})"))}.body(smallLight);
    EXPECT_EQ(colorOf(overdue, "3 overdue"), coral);
    EXPECT_FALSE(findText(overdue, "3 overdue")->verbatim);
}

TEST(TodosView, AsksToOpenTheApplicationWithoutASection) {
    for (const SchemeColors& colors : {darkColors, lightColors}) {
        const View view = TodosView{entryWith(R"({"signed_in": true, "written_at": 0, "glance": {}})")}.body(colors.environment);
        // No footer here, however old the snapshot.
        EXPECT_EQ(texts(view), (std::vector<std::string>{"DUE TODAY", "Open KELDA for your to-dos."}));
        EXPECT_EQ(colorOf(view, "Open KELDA for your to-dos."), colors.muted);
        EXPECT_EQ(widgetUrl(view), "kelda:///home");
        EXPECT_EQ(nodesOf<node::VStack>(view).front()->spacing, std::nullopt);
    }
}

TEST(TodosView, DrawsEveryRowAlikeInTheSchemesColours) {
    const std::string file = todos(R"({"count": 2, "items": [
        {"title": "Late", "time": "08:00", "overdue": true}, {"title": "On time", "time": "16:00", "overdue": false}]})");
    for (const SchemeColors& colors : {darkColors, lightColors}) {
        const View view = TodosView{entryWith(file)}.body(colors.environment);
        for (const char* title : {"Late", "On time"}) {
            const auto row = findText(view, title);
            EXPECT_EQ(row->color, colors.ink);
            EXPECT_EQ(row->lineLimit, 1);
            EXPECT_EQ(row->font, (Font{12}));
        }
        EXPECT_EQ(colorOf(view, "8:00 AM"), colors.muted);
        EXPECT_EQ(colorOf(view, "4:00 PM"), colors.muted);
        const node::ShapeView ring{Shape::circle(), colors.muted, 1.4};
        const auto circles = shapesOf(view, ShapeKind::circle);
        EXPECT_EQ(std::count(circles.begin(), circles.end(), ring), 2);
    }
}

}  // namespace
}  // namespace kelda
