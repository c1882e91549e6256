#include "style/Palette.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <thread>
#include <vector>

namespace kelda {
namespace {

TEST(Palette, everyColourIsExactlyItsBytesOverTwoHundredFiftyFive) {
    struct Case {
        std::string_view name;
        Color actual;
        std::array<std::uint8_t, 3> bytes;
    };
    const Case cases[] = {
        {"coral", Palette::coral(), {0xFF, 0x6A, 0x2C}},
        {"canvas dark", Palette::canvas(ColorScheme::dark), {0x14, 0x12, 0x10}},
        {"canvas light", Palette::canvas(ColorScheme::light), {0xF2, 0xF0, 0xEC}},
        {"ink dark", Palette::ink(ColorScheme::dark), {0xF5, 0xF2, 0xEE}},
        {"ink light", Palette::ink(ColorScheme::light), {0x1A, 0x14, 0x10}},
        {"muted dark", Palette::muted(ColorScheme::dark), {0xA0, 0x9A, 0x93}},
        {"muted light", Palette::muted(ColorScheme::light), {0x6B, 0x65, 0x5F}},
        {"surface dark", Palette::surface(ColorScheme::dark), {0x1F, 0x1B, 0x18}},
        {"surface light", Palette::surface(ColorScheme::light), {0xFF, 0xFF, 0xFF}},
        {"coral ink", Palette::coralInk(), {0x1A, 0x14, 0x10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual.red, c.bytes[0] / 255.0);
        EXPECT_EQ(c.actual.green, c.bytes[1] / 255.0);
        EXPECT_EQ(c.actual.blue, c.bytes[2] / 255.0);
        EXPECT_EQ(c.actual.opacity, 1.0);
    }
    // Pins the double itself, not just agreement with the same division.
    EXPECT_EQ(Palette::coral().green, 0.41568627450980394);
}

// Each test runs in its own process under ctest, so these calls really are the first ones.
TEST(Palette, coralIsOneValueSharedByThreadsThatAskForItFirstAtOnce) {
    std::vector<const Color*> seen(8, nullptr);
    {
        std::vector<std::jthread> threads;
        for (auto& slot : seen) {
            threads.emplace_back([&slot] { slot = &Palette::coral(); });
        }
    }
    for (const Color* color : seen) {
        EXPECT_EQ(color, &Palette::coral());
    }
    EXPECT_EQ(Palette::coral(), Color::rgb(0xFF, 0x6A, 0x2C));
}

}  // namespace
}  // namespace kelda
