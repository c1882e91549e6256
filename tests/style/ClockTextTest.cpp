#include "style/ClockText.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace kelda {
namespace {

TEST(ClockText, turnsTheHourBeforeTheFirstColonIntoTwelveHourText) {
    struct Case {
        std::optional<std::string_view> time;
        std::optional<std::string_view> expected;
    };
    constexpr Case cases[] = {
        {std::nullopt, std::nullopt},

        {"14:30", "2:30 PM"},
        {"09:05", "9:05 AM"},
        {"0:15", "12:15 AM"},
        {"11:59", "11:59 AM"},
        {"12:00", "12:00 PM"},
        {"23:59", "11:59 PM"},
        {"24:00", "12:00 PM"},
        {"25:00", "1:00 PM"},

        // Everything after the first colon is carried over untouched.
        {"9:", "9: AM"},
        {"7:30:15", "7:30:15 AM"},
        {"2:30 PM", "2:30 PM AM"},

        {"+9:00", "9:00 AM"},
        {"-3:00", "-3:00 AM"},
        {"-12:00", "12:00 AM"},
        {"-13:00", "-1:00 AM"},
        {"9223372036854775807:00", "7:00 PM"},
        {"-9223372036854775808:00", "-8:00 AM"},

        // Unreadable hours leave the text as written.
        {"", ""},
        {"noon", "noon"},
        {":30", ":30"},
        {" 9:00", " 9:00"},
        {"9 :00", "9 :00"},
        {"+:00", "+:00"},
        {"-:00", "-:00"},
        {"+-3:00", "+-3:00"},
        {"-+3:00", "-+3:00"},
        {"++3:00", "++3:00"},
        {"0x1:00", "0x1:00"},
        {"\u0669:00", "\u0669:00"},
        {"9223372036854775808:00", "9223372036854775808:00"},
        {"-9223372036854775809:00", "-9223372036854775809:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time.value_or("(absent)"));
        EXPECT_EQ(clock(c.time), c.expected);
    }
}

}  // namespace
}  // namespace kelda
