// What assistive technology reads off laid-out faces: real faces, real fonts, the boxes a click
// is hit-tested against.
#include "render/AccessibleContent.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/Store.hpp"
#include "render/HitTest.hpp"
#include "render/TileRenderer.hpp"
#include "widgets/FaceTestSupport.hpp"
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

TEST(AccessibleContent, GivesALabelItsWholeTextAndAButtonItsShape) {
    const GlanceEntry entry = entryWith(R"({"signed_in": true, "written_at": 1765000000, "glance": {"next_up": {
        "connected": true, "event": {"title": "A meeting whose title is far too long for one line of the widget",
        "time": "2:30 PM", "day": "today", "join_url": "https://meet.example/abc"}}}})");
    const RenderedTile tile = renderer().render(NextUpView{entry}.body(mediumLight), WidgetFamily::systemMedium);
    const AccessibleContent content = accessibleContent(tile.content);
    const auto& elements = content.elements;
    const auto title = std::find_if(elements.begin(), elements.end(),
                                    [](const AccessibleElement& element) { return element.name.starts_with("A meeting"); });
    ASSERT_NE(title, elements.end());
    EXPECT_EQ(title->name, "A meeting whose title is far too long for one line of the widget");
    const auto join = std::find_if(elements.begin(), elements.end(),
                                   [](const AccessibleElement& element) { return element.role == Role::link; });
    ASSERT_NE(join, elements.end());
    EXPECT_EQ(join->name, "Join");
    EXPECT_EQ(join->url, "https://meet.example/abc");
    EXPECT_EQ(join->outline, Shape::capsule());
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
