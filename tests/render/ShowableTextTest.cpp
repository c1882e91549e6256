#include "render/ShowableText.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/AccessibleContent.hpp"
#include "render/PngEncoder.hpp"
#include "render/TileRenderer.hpp"

namespace kelda {
namespace {

std::string repeated(std::string_view piece, std::size_t length) {
    std::string text;
    while (text.size() < length) text += piece;
    return text;
}

TEST(ShowableText, KeepsWhatCanShowCutAtACodePoint) {
    const TextRoom twoLines{.lines = 2, .width = 100, .fontSize = 10};
    struct Case {
        const char* name;
        std::string text;
        TextRoom room;
        double stretch;
        ShowableText expected;
    };
    // Two lines of 100 points, no character narrower than half a point: (2 + 1) × (200 + 4) code
    // points; a height of 10 points holds no more than 3 lines of at least 5 points.
    const Case cases[] = {
        {"short", "Standup", twoLines, 1, {"Standup", false}},
        {"long", std::string(10'000, 'a'), twoLines, 1, {std::string(612, 'a'), true}},
        {"stretched", std::string(10'000, 'a'), twoLines, 2, {std::string(1224, 'a'), true}},
        {"two-byte characters", repeated("é", 20'000), twoLines, 1, {repeated("é", 1224), true}},
        {"a run of spaces and tabs hangs past the line",
         "a" + repeated(" \t", 10'000) + "b",
         twoLines,
         1,
         {"a" + repeated(" \t", 204) + "b", false}},
        {"no width", std::string(10'000, 'a'), TextRoom{.lines = 2, .fontSize = 10}, 1, {std::string(10'000, 'a'), false}},
        {"no lines and no height", std::string(10'000, 'a'), TextRoom{.width = 100, .fontSize = 10}, 1,
         {std::string(10'000, 'a'), false}},
        {"lines from the height", std::string(10'000, '\n'), TextRoom{.width = 100, .height = 10, .fontSize = 10}, 1,
         {std::string(816, '\n'), true}},
        {"tracking that closes up every gap", std::string(10'000, 'a'), TextRoom{2, 100, {}, 10, -1}, 1,
         {std::string(10'000, 'a'), false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(showableText(c.text, c.room, c.stretch), c.expected);
    }
}

/// A face with a line-limited title and an unlimited note under it, as the faces set their texts.
View faceWith(const std::string& title, const std::string& note) {
    return vstack(HorizontalAlignment::leading, 4,
                  {
                      verbatimText("Next up").font(Font{10, FontWeight::bold}),
                      verbatimText(title).font(Font{13, FontWeight::semibold}).lineLimit(2),
                      verbatimText(note).font(Font{11}),
                      spacer(0),
                  });
}

/// The frames of every box under `box`, in tree order.
void collectFrames(const LayoutBox& box, std::vector<Rect>& frames) {
    frames.push_back(box.frame);
    for (const LayoutBox& child : box.children) collectFrames(child, frames);
}

/// The texts as set, in tree order.
void collectSetTexts(const LayoutBox& box, std::vector<const PlacedText*>& texts) {
    if (box.text) texts.push_back(&*box.text);
    for (const LayoutBox& child : box.children) collectSetTexts(child, texts);
}

// A face shows only the first lines of a text: one of any length draws as a cut a few lines long
// does, frames and ellipsis and all, and only a start of it is ever set, even of invisible characters.
TEST(ShowableText, AHugeTextDrawsAsItsFirstLinesDo) {
    struct Case {
        const char* name;
        std::string huge;
        std::string cut;
    };
    const Case cases[] = {
        {"a megabyte on one line", repeated("Standup with the lab ", 1'000'000), repeated("Standup with the lab ", 20'000)},
        {"newlines", std::string(100'000, '\n'), std::string(20, '\n')},
        {"short lines", repeated("a\n", 100'000), repeated("a\n", 40)},
        {"tabs", std::string(100'000, '\t'), std::string(200, '\t')},
        {"mixed", repeated("Lunch\n\tbreak ", 100'000), repeated("Lunch\n\tbreak ", 20'000)},
        {"words then newlines", "Quarterly review " + std::string(100'000, '\n'), "Quarterly review " + std::string(20, '\n')},
        {"one long word", std::string(1'000'000, 'W'), std::string(2'000, 'W')},
        {"zero-width spaces", repeated("\u200b", 1'000'000), repeated("\u200b", 6'000)},
    };
    const TileRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderedTile huge = renderer.render(faceWith(c.huge, c.huge), WidgetFamily::systemSmall);
        const RenderedTile cut = renderer.render(faceWith(c.cut, c.cut), WidgetFamily::systemSmall);

        std::vector<Rect> hugeFrames, cutFrames;
        collectFrames(huge.content, hugeFrames);
        collectFrames(cut.content, cutFrames);
        EXPECT_EQ(hugeFrames, cutFrames);
        std::vector<const PlacedText*> hugeTexts, cutTexts;
        collectSetTexts(huge.content, hugeTexts);
        collectSetTexts(cut.content, cutTexts);
        ASSERT_EQ(hugeTexts.size(), cutTexts.size());
        for (std::size_t index = 0; index < hugeTexts.size(); ++index) {
            EXPECT_EQ(hugeTexts[index]->run, cutTexts[index]->run);
            EXPECT_LT(hugeTexts[index]->text.size(), c.huge.size() / 4);
        }
        EXPECT_EQ(encodePng(huge.surface.get()), encodePng(cut.surface.get()));

        // What a screen reader reads stays whole.
        const AccessibleContent content = accessibleContent(huge.content);
        ASSERT_EQ(content.elements.size(), 3u);
        EXPECT_EQ(content.elements[1].name, c.huge);
    }
}

}  // namespace
}  // namespace kelda
