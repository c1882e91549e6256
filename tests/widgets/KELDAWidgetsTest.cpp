#include "widgets/KELDAWidgets.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <set>

#include "FaceTestSupport.hpp"
#include "kelda/BuildSettings.hpp"

namespace kelda {
namespace {

using namespace testing;

std::size_t characterCount(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char byte) { return (byte & 0xC0) != 0x80; }));
}

TEST(KELDAWidgets, OffersFiveWidgetsInOrder) {
    const auto widgets = KELDAWidgets{}.body();
    ASSERT_EQ(widgets.size(), 5u);
    const std::string prefix(hostBundleIdentifier);
    const std::vector<std::string> suffixes = {".needs-ok", ".numbers", ".todos", ".next-up", ".ask"};
    const std::vector<std::string> names = {"Needs your OK", "Today\u2019s numbers", "To-dos", "Next up", "Ask KELDA"};
    std::set<std::string> kinds;
    for (std::size_t index = 0; index < widgets.size(); ++index) {
        SCOPED_TRACE(names[index]);
        EXPECT_EQ(widgets[index].kind, prefix + suffixes[index]);
        EXPECT_EQ(widgets[index].displayName, names[index]);
        kinds.insert(widgets[index].kind);
        const auto expectedFamilies = index == 4 ? std::vector{WidgetFamily::systemSmall}
                                                 : std::vector{WidgetFamily::systemSmall, WidgetFamily::systemMedium};
        EXPECT_EQ(widgets[index].supportedFamilies, expectedFamilies);
    }
    EXPECT_EQ(kinds.size(), 5u);
    EXPECT_EQ(characterCount(widgets[0].description), 65u);
    EXPECT_EQ(characterCount(widgets[4].description), 28u);
    EXPECT_EQ(widgets[1].description, "Today\u2019s revenue, new leads and ad spend, from Numbers that sync daily.");
}

TEST(KELDAWidgets, EachConfigurationDrawsItsOwnFace) {
    const auto widgets = KELDAWidgets{}.body();
    const GlanceEntry entry = entryWith(R"({"signed_in": true, "glance": {}})");
    const std::vector<std::string> firstTexts = {"NEEDS YOUR OK", "TODAY", "DUE TODAY", "NEXT UP", "Ask KELDA"};
    for (std::size_t index = 0; index < widgets.size(); ++index) {
        EXPECT_EQ(texts(widgets[index].content(entry, smallLight)).front(), firstTexts[index]);
    }
}

TEST(KELDAWidgets, ShowsDataTextsVerbatimWhateverTheirScript) {
    const std::string arabic = "\u0645\u0631\u0627\u062C\u0639\u0629 \u0627\u0644\u0641\u0627\u062A\u0648\u0631\u0629";
    struct Case {
        std::string title;
        std::string besideAnother;  // as it stands joined after another text in one line
    };
    const std::vector<Case> cases = {{"", ""},
                                     {std::string(600, 'W'), std::string(600, 'W')},
                                     {"\u8ACB\u6C42\u66F8\u3092\u9001\u308B", "\u8ACB\u6C42\u66F8\u3092\u9001\u308B"},
                                     {arabic, "\u2068" + arabic + "\u2069"},
                                     {"Ship it \U0001F680\U0001F469\u200D\U0001F4BB", "Ship it \U0001F680\U0001F469\u200D\U0001F4BB"}};
    for (const auto& [title, besideAnother] : cases) {
        SCOPED_TRACE(title);
        nlohmann::json item = {{"title", title}, {"time", "10:30"}, {"href", "/todos"}};
        const nlohmann::json file = {{"signed_in", true},
                                     {"glance",
                                      {{"todos", {{"count", 1}, {"items", {item}}}},
                                       {"needs_ok", {{"count", 1}, {"items", {{{"title", title}, {"detail", title}}}}}},
                                       {"next_up", {{"connected", true}, {"event", {{"title", title}, {"location", title}}}}}}}};
        const GlanceEntry entry = entryWith(file.dump());
        const auto widgets = KELDAWidgets{}.body();
        EXPECT_EQ(texts(widgets[2].content(entry, mediumDark)),
                  (std::vector<std::string>{"DUE TODAY", "1", title, "10:30 AM"}));
        EXPECT_EQ(texts(widgets[0].content(entry, mediumDark)),
                  (std::vector<std::string>{"NEEDS YOUR OK", "1", title, title}));
        EXPECT_EQ(texts(widgets[3].content(entry, mediumDark)),
                  (std::vector<std::string>{"NEXT UP", "", title, "Today \u00B7 " + besideAnother}));
    }
}

}  // namespace
}  // namespace kelda
