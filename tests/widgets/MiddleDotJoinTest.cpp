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

}  // namespace
}  // namespace kelda
