#include "widgets/NextUpView.hpp"

#include <gtest/gtest.h>

#include "FaceTestSupport.hpp"

namespace kelda {
namespace {

using namespace testing;

std::string signedInWith(std::string_view nextUp) {
    return R"({"signed_in": true, "written_at": 1765000000, "glance": {)" + std::string(nextUp) + "}}";
}

constexpr const char* settings = "kelda:///settings?tab=integrations";
constexpr const char* connectMessage = "Connect Google Calendar in KELDA to see your next meeting.";

TEST(NextUpView, ChoosesTheSectionBodyAndTheClickTarget) {
    struct Case {
        const char* name;
        const char* glance;
        std::vector<std::string> texts;
        const char* url;
    };
    const Case cases[] = {
        {"no section", "", {"NEXT UP", connectMessage}, settings},
        {"connected, no event", R"("next_up": {"connected": true})", {"NEXT UP", "Nothing else on your calendar today."}, "kelda:///home"},
        {"not connected, no event", R"("next_up": {"connected": false})", {"NEXT UP", connectMessage}, settings},
        {"empty section", R"("next_up": {})", {"NEXT UP", connectMessage}, settings},
        {"event, connected absent", R"("next_up": {"event": {"title": "Sync", "time": "2:30 PM"}})",
         {"NEXT UP", "2:30 PM", "Sync", "Today"}, settings},
        {"event, connected", R"("next_up": {"connected": true, "event": {"title": "Sync", "day": "tomorrow", "location": "Zoom"}})",
         {"NEXT UP", "", "Sync", "Tomorrow \u00B7 Zoom"}, "kelda:///home"},
        {"day in capitals", R"("next_up": {"connected": true, "event": {"day": "Tomorrow", "location": ""}})",
         {"NEXT UP", "", "", "Today \u00B7 "}, "kelda:///home"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const View view = NextUpView{entryWith(signedInWith(c.glance))}.body(mediumDark);
        EXPECT_EQ(texts(view), c.texts);
        EXPECT_EQ(widgetUrl(view), c.url);
    }
}

TEST(NextUpView, OffersJoinOnlyInMediumForAnHttpsLink) {
    struct Case {
        const char* joinUrl;
        bool medium;
        std::optional<std::string> link;
    };
    const Case cases[] = {
        {"https://meet.example/abc", true, "https://meet.example/abc"},
        {"https://meet.example/abc", false, std::nullopt},
        {"http://meet.example/abc", true, std::nullopt},
        {"HTTPS://meet.example/abc", true, std::nullopt},
        {"meet.example/abc", true, std::nullopt},
        {"https://meet example", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.joinUrl) + (c.medium ? " medium" : " small"));
        const std::string glance = R"("next_up": {"connected": true, "event": {"title": "Sync", "join_url": ")" +
                                   std::string(c.joinUrl) + R"("}})";
        const View view = NextUpView{entryWith(signedInWith(glance))}.body(c.medium ? mediumLight : smallLight);
        const auto found = links(view);
        if (!c.link) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found.front().url, *c.link);
        EXPECT_EQ(found.front().texts, std::vector<std::string>{"Join"});
        EXPECT_EQ(colorOf(view, "Join"), coralInk);
        EXPECT_EQ(widgetUrl(view), "kelda:///home");
    }
}

TEST(NextUpView, SizesAndColoursTheEventLines) {
    const std::string glance = R"("next_up": {"connected": true, "event": {"title": "Sync", "time": "9:00 AM", "location": "Room 4"}})";
    for (const SchemeColors& colors : {darkColors, lightColors}) {
        for (const Environment& environment : {Environment{WidgetFamily::systemSmall, colors.environment.scheme},
                                               Environment{WidgetFamily::systemMedium, colors.environment.scheme}}) {
            const View view = NextUpView{entryWith(signedInWith(glance))}.body(environment);
            const auto time = findText(view, "9:00 AM");
            EXPECT_EQ(time->font, (Font{environment.family == WidgetFamily::systemSmall ? 22.0 : 26.0, FontWeight::heavy}));
            EXPECT_EQ(time->color, coral);
            EXPECT_TRUE(time->verbatim);
            const auto title = findText(view, "Sync");
            EXPECT_EQ(title->lineLimit, 2);
            EXPECT_EQ(title->color, colors.ink);
            const auto meta = findText(view, "Today \u00B7 Room 4");
            EXPECT_EQ(meta->color, colors.muted);
            EXPECT_EQ(meta->lineLimit, 1);
            EXPECT_TRUE(meta->verbatim);
        }
        const View connect = NextUpView{entryWith(signedInWith(""))}.body(colors.environment);
        EXPECT_EQ(colorOf(connect, connectMessage), colors.muted);
        EXPECT_EQ(findText(connect, connectMessage)->lineLimit, std::nullopt);
    }
}

TEST(NextUpView, ShowsTheStalenessFooter) {
    const View view = NextUpView{entryWith(R"({"signed_in": true, "written_at": 1764990000, "glance": {}})")}.body(smallLight);
    EXPECT_EQ(texts(view).back(), "Open KELDA to refresh");
}

}  // namespace
}  // namespace kelda
