#include "widgets/MiddleDotJoin.hpp"

#include <gtest/gtest.h>

namespace kelda {
namespace {

TEST(MiddleDotJoin, DropsAbsentPartsKeepsEmptyOnesAndIsolatesEachPart) {
    using Part = std::optional<std::string_view>;
    EXPECT_EQ(middleDotJoin({Part("Vela"), Part("Gmail")}), "\u2068Vela\u2069 \u00B7 \u2068Gmail\u2069");
    EXPECT_EQ(middleDotJoin({std::nullopt, Part("Gmail")}), "\u2068Gmail\u2069");
    EXPECT_EQ(middleDotJoin({Part("Vela"), std::nullopt}), "\u2068Vela\u2069");
    EXPECT_EQ(middleDotJoin({std::nullopt, std::nullopt}), "");
    EXPECT_EQ(middleDotJoin({Part("Today"), Part("")}), "\u2068Today\u2069 \u00B7 \u2068\u2069");
}

}  // namespace
}  // namespace kelda
