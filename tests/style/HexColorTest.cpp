#include "style/HexColor.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string_view>

#include "style/Palette.hpp"

namespace kelda {

void PrintTo(const Color& color, std::ostream* stream) {
    *stream << hexText(color) << " opacity " << color.opacity;
}

namespace {

TEST(HexColor, readsSixHexDigitsAndFallsBackToCoralOtherwise) {
    const Color coral = Palette::coral();
    struct Case {
        std::string_view name;
        std::optional<std::string_view> text;
        Color expected;
    };
    const Case cases[] = {
        {"absent", std::nullopt, coral},
        {"empty", "", coral},
        {"only blanks", "   ", coral},
        {"only a hash", "#", coral},

        {"with hash", "#1A1410", Color::rgb(0x1A, 0x14, 0x10)},
        {"without hash", "1A1410", Color::rgb(0x1A, 0x14, 0x10)},
        {"lower and mixed case", "#0a0B0c", Color::rgb(0x0A, 0x0B, 0x0C)},
        {"brand colour written out", "ff6a2c", coral},
        {"black", "#000000", Color::rgb(0, 0, 0)},
        {"white", "#FFFFFF", Color::white()},

        {"tab and spaces trimmed", "\t #1a1410 ", Color::rgb(0x1A, 0x14, 0x10)},
        {"no-break space trimmed", "\u00A0#1A1410\u00A0", Color::rgb(0x1A, 0x14, 0x10)},
        {"ideographic space trimmed", "\u3000#1A1410\u3000", Color::rgb(0x1A, 0x14, 0x10)},
        {"trailing newline kept", "#1A1410\n", coral},
        {"leading carriage return kept", "\r#1A1410", coral},
        {"vertical tab kept", "\v1A1410", coral},
        {"line separator kept", "1A1410\u2028", coral},
        {"zero-width space kept", "\u200B1A1410", coral},
        {"blank inside", "# 1A1410", coral},
        {"blank among digits", "1A 410", coral},

        {"two hashes", "##1A1410", coral},
        {"short form", "#ABC", coral},
        {"with alpha", "#FF6A2C80", coral},
        {"eight digits", "ABCDEF01", coral},
        {"not hex", "GG0000", coral},
        {"hex prefix", "0x1234", coral},

        {"plus skipped", "+ABCDE", Color::rgb(0x0A, 0xBC, 0xDE)},
        {"minus zero", "-00000", Color::rgb(0, 0, 0)},
        {"minus non-zero", "-00001", coral},
        {"plus alone", "+", coral},
        {"two signs", "++ABCD", coral},
        {"plus then minus", "+-0000", coral},
        {"minus then plus", "-+0000", coral},
        {"sign after digits", "00000+", coral},

        {"six bytes, three characters", "\u00C0\u00C0\u00C0", coral},
        {"six fullwidth digits", "\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16", coral},
        {"lone continuation byte is not a no-break space", "\xA0" "1A1410", coral},
        {"truncated ideographic space", "1A1410\xE3\x80", coral},
        {"invalid byte among six", "1A14\xFF" "0", coral},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hexColor(c.text), c.expected);
    }
}

}  // namespace
}  // namespace kelda
