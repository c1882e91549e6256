#include "chrome/Header.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <unicode/locid.h>

#include "support/TreeQuery.hpp"

namespace kelda {
namespace {

using testing::findText;
using testing::nodesOf;
using testing::texts;

const Color coral = Color::rgb(0xFF, 0x6A, 0x2C);
const Color coralInk = Color::rgb(0x1A, 0x14, 0x10);

TEST(Header, ShowsABadgeOnlyForACountAboveZero) {
    struct Case {
        std::optional<std::int64_t> count;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {std::nullopt, {"NEXT UP"}}, {0, {"NEXT UP"}}, {-3, {"NEXT UP"}}, {1, {"NEXT UP", "1"}}, {12, {"NEXT UP", "12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count ? std::to_string(*c.count) : "absent");
        const View view = header("Next up", c.count, ColorScheme::dark);
        EXPECT_EQ(texts(view), c.shown);
        const auto capsules = nodesOf<node::ShapeView>(view);
        const bool hasBadge = c.shown.size() == 2;
        EXPECT_EQ(std::count_if(capsules.begin(), capsules.end(),
                                [](const node::ShapeView* shape) { return shape->shape.kind == ShapeKind::capsule; }),
                  hasBadge ? 1 : 0);
    }
}

TEST(Header, DrawsTheBadgeDarkOnCoralInBothSchemes) {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const View view = header("To-dos", 12, scheme);
        const auto digits = findText(view, "12");
        ASSERT_TRUE(digits);
        EXPECT_FALSE(digits->verbatim);
        EXPECT_EQ(digits->color, coralInk);
        EXPECT_EQ(digits->font, (Font{11, FontWeight::bold}));
        const auto shapes = nodesOf<node::ShapeView>(view);
        EXPECT_EQ(*shapes.back(), (node::ShapeView{Shape::capsule(), coral, std::nullopt}));
        const auto paddings = nodesOf<node::Padding>(view);
        ASSERT_EQ(paddings.size(), 2u);
        EXPECT_EQ(*paddings[0], (node::Padding{EdgeSet::vertical(), 1}));  // outer
        EXPECT_EQ(*paddings[1], (node::Padding{EdgeSet::horizontal(), 6}));
    }
}

TEST(Header, TitleIsMutedBoldTrackedAndOnOneLine) {
    const struct {
        ColorScheme scheme;
        Color muted;
    } cases[] = {{ColorScheme::dark, Color::rgb(0xA0, 0x9A, 0x93)}, {ColorScheme::light, Color::rgb(0x6B, 0x65, 0x5F)}};
    for (const auto& c : cases) {
        const auto title = findText(header("Needs your OK", std::nullopt, c.scheme), "NEEDS YOUR OK");
        ASSERT_TRUE(title);
        EXPECT_TRUE(title->verbatim);
        EXPECT_EQ(title->color, c.muted);
        EXPECT_EQ(title->font, (Font{10, FontWeight::bold}));
        EXPECT_EQ(title->tracking, 1.1);
        EXPECT_EQ(title->lineLimit, 1);
    }
}

TEST(Header, UppercasesByUnicodeRulesWhateverTheLocale) {
    const icu::Locale previous = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Today\u2019s numbers", "TODAY\u2019S NUMBERS"},
        {"Stra\u00DFe", "STRASSE"},
        {"istanbul", "ISTANBUL"},
        {"\uFB01le", "FILE"},
        {"\u00E9t\u00E9", "\u00C9T\u00C9"},
        {"\u65E5\u672C", "\u65E5\u672C"},
        // Each ŉ grows by a byte, past any first guess at the length.
        {"\u0149\u0149\u0149\u0149\u0149\u0149\u0149\u0149\u0149\u0149\u0149\u0149",
         "\u02BCN\u02BCN\u02BCN\u02BCN\u02BCN\u02BCN\u02BCN\u02BCN\u02BCN\u02BCN\u02BCN\u02BCN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(uppercasedTitle(c.in), c.out);
    }
    icu::Locale::setDefault(previous, status);
}

}  // namespace
}  // namespace kelda
