#include "style/HexColor.hpp"

#include <charconv>
#include <cstdint>
#include <limits>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "style/Palette.hpp"

namespace kelda {

namespace {

/// Tab and the Unicode space separators; line breaks are deliberately not blanks here.
bool isBlank(UChar32 character) {
    return character == 0x09 || (character >= 0 && u_charType(character) == U_SPACE_SEPARATOR);
}

/// The text without leading and trailing blanks; malformed UTF-8 counts as content and stays.
std::string_view trimBlanks(std::string_view text) {
    // ICU indexes with 32-bit offsets; text that long is no colour in any case.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return text;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());

    std::int32_t start = 0;
    for (std::int32_t next = 0; start < length; start = next) {
        UChar32 character;
        U8_NEXT(bytes, next, length, character);
        if (!isBlank(character)) {
            break;
        }
    }
    std::int32_t end = length;
    for (std::int32_t previous = length; end > start; end = previous) {
        UChar32 character;
        U8_PREV(bytes, start, previous, character);
        if (!isBlank(character)) {
            break;
        }
    }
    return text.substr(start, end - start);
}

/// Six characters read as an unsigned base-16 integer with an optional sign; a minus sign leaves only
/// zero representable, as it would for any unsigned reading.
std::optional<std::uint32_t> hexValue(std::string_view digits) {
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    std::uint32_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value, 16);
    if (digits.empty() || error != std::errc{} || stop != end || (negative && value != 0)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

Color hexColor(std::optional<std::string_view> text) {
    std::string_view digits = trimBlanks(text.value_or(std::string_view{}));
    if (digits.starts_with('#')) {
        digits.remove_prefix(1);
    }
    // Six bytes stand for six characters here: anything outside ASCII is rejected by the reading anyway.
    if (digits.size() != 6) {
        return Palette::coral();
    }
    const auto value = hexValue(digits);
    if (!value) {
        return Palette::coral();
    }
    return Color::rgb(static_cast<std::uint8_t>(*value >> 16 & 0xFF),
                      static_cast<std::uint8_t>(*value >> 8 & 0xFF),
                      static_cast<std::uint8_t>(*value & 0xFF));
}

}  // namespace kelda
