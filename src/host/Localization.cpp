#include "host/Localization.hpp"

namespace kelda {

std::string localizedString(std::string_view key, std::span<const std::int64_t> arguments) {
    static constexpr std::string_view placeholder = "%lld";
    std::string shown;
    shown.reserve(key.size());
    std::size_t next = 0;
    for (std::size_t at = key.find(placeholder); at != std::string_view::npos && next < arguments.size();
         at = key.find(placeholder)) {
        shown.append(key.substr(0, at));
        shown.append(std::to_string(arguments[next++]));
        key.remove_prefix(at + placeholder.size());
    }
    shown.append(key);
    return shown;
}

}  // namespace kelda
