#include "widgets/MiddleDotJoin.hpp"

namespace kelda {

std::string middleDotJoin(std::initializer_list<std::optional<std::string_view>> parts) {
    static constexpr std::string_view separator = " \u00B7 ";
    // Each part is its own bidirectional island (FIRST STRONG ISOLATE … POP DIRECTIONAL ISOLATE),
    // so that a direction control or a right-to-left word in one part cannot reorder the others.
    static constexpr std::string_view isolate = "\u2068";
    static constexpr std::string_view popIsolate = "\u2069";
    std::string line;
    bool first = true;
    for (const auto& part : parts) {
        if (!part) continue;
        if (!first) line += separator;
        line.append(isolate).append(*part).append(popIsolate);
        first = false;
    }
    return line;
}

}  // namespace kelda
