#include "widgets/MiddleDotJoin.hpp"

#include <gtest/gtest.h>

namespace kelda {
namespace {

TEST(MiddleDotJoin, DropsAbsentPartsAndKeepsEmptyOnes) {
    using Part = std::optional<std::string_view>;
    EXPECT_EQ(middleDotJoin({Part("Vela"), Part("Gmail")}), "Vela \u00B7 Gmail");
    EXPECT_EQ(middleDotJoin({std::nullopt, Part("Gmail")}), "Gmail");
    EXPECT_EQ(middleDotJoin({Part("Vela"), std::nullopt}), "Vela");
    EXPECT_EQ(middleDotJoin({std::nullopt, std::nullopt}), "");
    EXPECT_EQ(middleDotJoin({Part("Today"), Part("")}), "Today \u00B7 ");
}

TEST(MiddleDotJoin, IsolatesAPartThatCouldReorderTheOthers) {
    using Part = std::optional<std::string_view>;
    struct Case {
        std::string_view name;
        Part first;
        Part second;
        std::string_view joined;
    };
    const Case cases[] = {
        {"a name ending in RIGHT-TO-LEFT OVERRIDE", Part("Bob\u202E"), Part("100 EUR to Vela"),
         "\u2068Bob\u202E\u2069 \u00B7 100 EUR to Vela"},
        {"a Hebrew detail", Part("Vela"), Part("\u05E9\u05DC\u05D5\u05DD 3"), "Vela \u00B7 \u2068\u05E9\u05DC\u05D5\u05DD 3\u2069"},
        {"Arabic digits", Part("\u0661\u0662"), Part("Gmail"), "\u2068\u0661\u0662\u2069 \u00B7 Gmail"},
        {"an isolate left open", Part("Room \u2067 4"), Part("Today"), "\u2068Room \u2067 4\u2069 \u00B7 Today"},
        {"Latin, digits and CJK", Part("Room 4"), Part("\u4F1A\u8B70\u5BA4"), "Room 4 \u00B7 \u4F1A\u8B70\u5BA4"},
        {"a part alone has no neighbour", Part("Bob\u202E"), std::nullopt, "Bob\u202E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(middleDotJoin({c.first, c.second}), c.joined);
    }
}

}  // namespace
}  // namespace kelda
