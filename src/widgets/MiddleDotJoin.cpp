#include "widgets/MiddleDotJoin.hpp"

namespace kelda {

std::string middleDotJoin(std::initializer_list<std::optional<std::string_view>> parts) {
    static constexpr std::string_view separator = " \u00B7 ";
    std::string line;
    bool first = true;
    for (const auto& part : parts) {
        if (!part) continue;
        if (!first) line += separator;
        line += *part;
        first = false;
    }
    return line;
}

}  // namespace kelda
