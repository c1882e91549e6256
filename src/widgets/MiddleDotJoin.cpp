#include "widgets/MiddleDotJoin.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <vector>

namespace kelda {

namespace {

/// Whether `text` can change the direction of what stands beside it in one line: it holds a
/// right-to-left letter, an Arabic digit, or an explicit embedding, override or isolate.
bool reordersNeighbours(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t next = 0; next < length;) {
        UChar32 character;
        U8_NEXT(bytes, next, length, character);
        if (character < 0) continue;
        switch (u_charDirection(character)) {
            case U_RIGHT_TO_LEFT:
            case U_RIGHT_TO_LEFT_ARABIC:
            case U_ARABIC_NUMBER:
            case U_LEFT_TO_RIGHT_EMBEDDING:
            case U_LEFT_TO_RIGHT_OVERRIDE:
            case U_RIGHT_TO_LEFT_EMBEDDING:
            case U_RIGHT_TO_LEFT_OVERRIDE:
            case U_POP_DIRECTIONAL_FORMAT:
            case U_LEFT_TO_RIGHT_ISOLATE:
            case U_RIGHT_TO_LEFT_ISOLATE:
            case U_FIRST_STRONG_ISOLATE:
            case U_POP_DIRECTIONAL_ISOLATE:
                return true;
            default:
                break;
        }
    }
    return false;
}

}  // namespace

std::string middleDotJoin(std::initializer_list<std::optional<std::string_view>> parts) {
    static constexpr std::string_view separator = " \u00B7 ";
    // FIRST STRONG ISOLATE … POP DIRECTIONAL ISOLATE: the part is an island of its own in the
    // line's bidirectional order, whatever controls it leaves open.
    static constexpr std::string_view isolate = "\u2068";
    static constexpr std::string_view popIsolate = "\u2069";
    std::vector<std::string_view> present;
    for (const auto& part : parts) {
        if (part) present.push_back(*part);
    }
    std::string line;
    for (std::size_t index = 0; index < present.size(); ++index) {
        if (index > 0) line += separator;
        if (present.size() > 1 && reordersNeighbours(present[index])) {
            line.append(isolate).append(present[index]).append(popIsolate);
        } else {
            line += present[index];
        }
    }
    return line;
}

}  // namespace kelda
