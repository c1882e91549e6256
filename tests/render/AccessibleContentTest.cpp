// What assistive technology reads off laid-out faces: real faces, real fonts, the boxes a click
// is hit-tested against.
#include "render/AccessibleContent.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/Store.hpp"
#include "render/HitTest.hpp"
#include "render/TileRenderer.hpp"
#include "widgets/FaceTestSupport.hpp"
#include "widgets/KELDAWidgets.hpp"
#include "widgets/NextUpView.hpp"
#include "widgets/TodosView.hpp"

namespace kelda {
namespace {

using namespace testing;
using Role = AccessibleElement::Role;

const TileRenderer& renderer() {
    static const TileRenderer shared;
    return shared;
}

struct Read {
    Role role;
    std::string name;
    std::optional<std::string> url;
    bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const Read& read) {
    return stream << (read.role == Role::link ? "link " : "label ") << '"' << read.name << '"'
                  << (read.url ? " → " + *read.url : "");
}

std::vector<Read> readOut(const AccessibleContent& content) {
    std::vector<Read> reads;
    for (const AccessibleElement& element : content.elements) reads.push_back({element.role, element.name, element.url});
    return reads;
}

TEST(AccessibleContent, ReadsTheToDosInOrderWithRowsAsLinksNamedByTheirTexts) {
    const GlanceEntry entry{Date{drawingDate}, Store::sample(FixedClock(Date{drawingDate}))};
    const RenderedTile tile = renderer().render(TodosView{entry}.body(mediumLight), WidgetFamily::systemMedium);
    const AccessibleContent content = accessibleContent(tile.content);
    const std::vector<Read> expected = {
        {Role::label, "DUE TODAY", {}},
        {Role::label, "3", {}},
        {Role::link, "Call the lab about the invoice, 10:30 AM", "kelda:///todos"},
        {Role::link, "Review the August numbers", "kelda:///todos"},
        {Role::link, "Send Piet the scripts, 4:00 PM", "kelda:///todos"},
    };
    EXPECT_EQ(readOut(content), expected);
    EXPECT_EQ(content.widgetUrl, "kelda:///todos");
    // Each link lies where a click on it lands.
    for (const AccessibleElement& element : content.elements) {
        if (element.role != Role::link) continue;
        SCOPED_TRACE(element.name);
        const Point centre{element.frame.x + element.frame.width / 2, element.frame.y + element.frame.height / 2};
        EXPECT_EQ(linkUrlAt(tile.content, centre), element.url);
    }
}

TEST(AccessibleContent, GivesAnElementItsWholeTextAndAButtonItsShape) {
    const GlanceEntry entry = entryWith(R"({"signed_in": true, "written_at": 1765000000, "glance": {"next_up": {
        "connected": true, "event": {"title": "A meeting whose title is far too long for one line of the widget",
        "time": "2:30 PM", "day": "today", "join_url": "https://meet.example/abc"}}}})");
    const RenderedTile tile = renderer().render(NextUpView{entry}.body(mediumLight), WidgetFamily::systemMedium);
    const std::vector<Read> expected = {
        {Role::label, "NEXT UP", {}},
        {Role::link, "A meeting whose title is far too long for one line of the widget, 2:30 PM, Today", "kelda:///home"},
        {Role::link, "Join, A meeting whose title is far too long for one line of the widget", "https://meet.example/abc"},
    };
    const AccessibleContent content = accessibleContent(tile.content);
    EXPECT_EQ(readOut(content), expected);
    ASSERT_EQ(content.elements.size(), 3u);
    EXPECT_EQ(content.elements[2].outline, Shape::capsule());
}

/// The sample day as each widget reads it in the medium family (Ask: small), and its summary.
TEST(AccessibleContent, ReadsTheSampleDayAsSentencesWithEveryNumberOneElement) {
    const GlanceEntry entry{Date{drawingDate}, Store::sample(FixedClock(Date{drawingDate}))};
    struct Case {
        std::size_t widget;
        WidgetFamily family;
        std::vector<Read> reads;
        std::optional<std::string> summary;
    };
    const Case cases[] = {
        {0, WidgetFamily::systemMedium,
         {{Role::label, "NEEDS YOUR OK", {}},
          {Role::label, "2", {}},
          {Role::link, "Email to Dr. Nell, Gmail, Vela drafted this", "kelda:///home"},
          {Role::link, "Post the Tuesday reel, Instagram, Castor drafted this", "kelda:///home"}},
         "2 waiting"},
        {0, WidgetFamily::systemSmall,
         {{Role::label, "NEEDS YOUR OK", {}}, {Role::label, "2", {}}, {Role::link, "Email to Dr. Nell", "kelda:///home"}},
         "2 waiting"},
        {1, WidgetFamily::systemMedium,
         {{Role::label, "TODAY\u2019S NUMBERS", {}},
          {Role::link, "Revenue, $4,280", "kelda:///numbers"},
          {Role::link, "New leads, 12", "kelda:///numbers"},
          {Role::link, "Ad spend, $310", "kelda:///numbers"}},
         std::nullopt},
        {2, WidgetFamily::systemSmall,
         {{Role::label, "DUE TODAY", {}},
          {Role::label, "3", {}},
          {Role::link, "Call the lab about the invoice", "kelda:///todos"},
          {Role::link, "Review the August numbers", "kelda:///todos"},
          {Role::link, "Send Piet the scripts", "kelda:///todos"}},
         "3 due today"},
        {3, WidgetFamily::systemSmall,
         {{Role::label, "NEXT UP", {}}, {Role::link, "Weekly team sync, 2:30 PM, Today, Zoom", "kelda:///home"}},
         std::nullopt},
        {4, WidgetFamily::systemSmall,
         {{Role::label, "Ask KELDA", {}}, {Role::link, "Start a new chat\u2026", "kelda://ask"}},
         std::nullopt},
    };
    const auto widgets = KELDAWidgets{}.body();
    for (const Case& each : cases) {
        SCOPED_TRACE(widgets[each.widget].kind + (each.family == WidgetFamily::systemSmall ? " small" : " medium"));
        const View face = widgets[each.widget].content(entry, Environment{each.family, ColorScheme::light});
        const AccessibleContent content = accessibleContent(renderer().render(face, each.family).content);
        EXPECT_EQ(readOut(content), each.reads);
        EXPECT_EQ(content.summary, each.summary);
    }
}

TEST(AccessibleContent, EveryFaceHasAnElementTheKeyboardOpensWhereAClickWouldAndNoDrawnDot) {
    const char* const snapshots[] = {
        nullptr,  // no snapshot: signed out
        R"({"signed_in": true, "written_at": 1765000000, "glance": {}})",
        R"({"signed_in": true, "written_at": 1765000000, "glance": {"needs_ok": {"count": 0, "items": []},
            "numbers": {"period": "yesterday", "items": []}, "todos": {"count": 0, "overdue": 2, "items": []},
            "next_up": {"connected": true}}})",
        R"({"signed_in": true, "written_at": 1765000000, "glance": {"next_up": {"connected": false},
            "needs_ok": {"count": 1, "items": [{"title": "Pay \u00b7 the \u00b7 rent", "detail": "Bank \u00b7 Ada",
            "agent": {"name": "Ada"}}]}, "numbers": {"period": "today", "items": [{"label": "Leads \u00b7 new"}]}}})",
    };
    std::vector<GlanceEntry> entries{{Date{drawingDate}, Store::sample(FixedClock(Date{drawingDate}))}};
    for (const char* json : snapshots) {
        entries.push_back(json ? entryWith(json) : GlanceEntry{Date{drawingDate}, std::nullopt});
    }
    for (const auto& widget : KELDAWidgets{}.body()) {
        for (const WidgetFamily family : widget.supportedFamilies) {
            for (std::size_t index = 0; index < entries.size(); ++index) {
                SCOPED_TRACE(widget.kind + (family == WidgetFamily::systemSmall ? " small, entry " : " medium, entry ") +
                             std::to_string(index));
                const RenderedTile tile =
                    renderer().render(widget.content(entries[index], Environment{family, ColorScheme::light}), family);
                const AccessibleContent content = accessibleContent(tile.content);
                std::size_t reachable = 0;
                for (const AccessibleElement& element : content.elements) {
                    EXPECT_EQ(element.name.find("\u00B7"), std::string::npos) << element.name;
                    if (element.role != Role::link) continue;
                    ++reachable;
                    const Point centre{element.frame.x + element.frame.width / 2,
                                       element.frame.y + element.frame.height / 2};
                    EXPECT_EQ(hitTest(tile.content, centre), element.url) << element.name;
                }
                EXPECT_GE(reachable, 1u);
            }
        }
    }
}

TEST(AccessibleContent, LeavesDecorationOut) {
    // A text behind another view is decoration, as is every shape and colour.
    const View face = vstack(HorizontalAlignment::leading, 4,
                             {fill(Shape::circle(), Color::rgb(1, 2, 3)),
                              verbatimText("Shown").background(verbatimText("Behind")), colorView(Color::rgb(4, 5, 6))})
                          .widgetUrl(*Url::parse("kelda:///home"));
    const RenderedTile tile = renderer().render(face, WidgetFamily::systemSmall, 1);
    EXPECT_EQ(readOut(accessibleContent(tile.content)), (std::vector<Read>{{Role::label, "Shown", {}}}));
    EXPECT_EQ(accessibleContent(tile.content).widgetUrl, "kelda:///home");
}

}  // namespace
}  // namespace kelda
