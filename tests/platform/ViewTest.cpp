#include "platform/View.hpp"

#include <gtest/gtest.h>

#include "platform/Localization.hpp"
#include "platform/ViewJson.hpp"

namespace kelda {
namespace {

TEST(View, ModifiersKeepTheirOrder) {
    const View label = verbatimText("12");
    const View padThenBackground =
        label.padding(EdgeSet::all(), 4).background(fill(Shape::capsule(), Color::rgb(255, 106, 44)));
    const View backgroundThenPad =
        label.background(fill(Shape::capsule(), Color::rgb(255, 106, 44))).padding(EdgeSet::all(), 4);
    EXPECT_NE(padThenBackground, backgroundThenPad);
    EXPECT_TRUE(padThenBackground.as<node::Background>());
    EXPECT_TRUE(backgroundThenPad.as<node::Padding>());
}

TEST(View, ConditionalHoldsOnlyTheChosenBranch) {
    const View chosen = conditional(false, [] { return verbatimText("yes"); }, [] { return verbatimText("no"); });
    ASSERT_EQ(chosen.children().size(), 1u);
    EXPECT_EQ(chosen.children().front().as<node::Text>()->content, "no");
}

TEST(ViewJson, WritesTypesParametersAndChildren) {
    const View badge = localizedText("%lld", {12})
                           .font(Font{11, FontWeight::bold})
                           .background(fill(Shape::capsule(), Color::rgb(255, 106, 44)))
                           .widgetUrl(*Url::parse("kelda:///home"));
    const auto json = viewJson(badge);
    EXPECT_EQ(json["type"], "widget_url");
    EXPECT_EQ(json["widget_url"], "kelda:///home");
    const auto& background = json["children"][0];
    EXPECT_EQ(background["type"], "background");
    EXPECT_EQ(background["children"][1]["fill"], "#FF6A2C");
    const auto& text = background["children"][0]["children"][0];
    EXPECT_EQ(text, (nlohmann::ordered_json{{"type", "text"}, {"text", "12"}, {"verbatim", false}, {"children", nlohmann::ordered_json::array()}}));

    const auto frame = viewJson(spacer().frame(node::FlexibleFrame{.maxWidth = INFINITY}));
    EXPECT_EQ(frame["max_width"], "infinity");
    EXPECT_TRUE(frame["min_width"].is_null());
}

TEST(Localization, InsertsIntegersAsPlainDecimals) {
    const std::int64_t arguments[] = {-42, 7};
    EXPECT_EQ(localizedString("%lld", std::span(arguments, 1)), "-42");
    EXPECT_EQ(localizedString("%lld of %lld", arguments), "-42 of 7");
    EXPECT_EQ(localizedString("Open KELDA to refresh"), "Open KELDA to refresh");
}

TEST(Url, ParsesUnderTheGenericSyntax) {
    struct Case {
        const char* text;
        bool parses;
        std::optional<std::string> scheme;
    };
    const Case cases[] = {
        {"kelda:///home", true, "kelda"},
        {"kelda:///settings?tab=integrations", true, "kelda"},
        {"HTTPS://meet.example/x", true, "HTTPS"},
        {"/relative/path", true, std::nullopt},
        {"", true, std::nullopt},
        {"kelda:///to dos", false, std::nullopt},
        {"kelda:///100%", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto url = Url::parse(c.text);
        ASSERT_EQ(url.has_value(), c.parses);
        if (url) {
            EXPECT_EQ(url->text(), c.text);
            EXPECT_EQ(url->scheme(), c.scheme);
        }
    }
}

}  // namespace
}  // namespace kelda
