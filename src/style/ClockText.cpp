#include "style/ClockText.hpp"

#include <charconv>
#include <cstdint>

namespace kelda {

namespace {

/// A signed decimal hour, optionally with a leading "+"; nothing for any other character or overflow.
std::optional<std::int64_t> hourValue(std::string_view text) {
    // from_chars accepts a minus but not a plus, so the plus is ours to skip, and only once.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) {
            return std::nullopt;
        }
    }
    std::int64_t hour = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, hour);
    if (text.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return hour;
}

}  // namespace

std::optional<std::string> clock(std::optional<std::string_view> time) {
    if (!time) {
        return std::nullopt;
    }
    const auto colon = time->find(':');
    if (colon == std::string_view::npos) {
        return std::string(*time);
    }
    const auto hour = hourValue(time->substr(0, colon));
    if (!hour) {
        return std::string(*time);
    }
    // The remainder truncates toward zero, so a negative hour keeps its sign.
    const std::int64_t remainder = *hour % 12;
    const std::int64_t displayHour = remainder == 0 ? 12 : remainder;
    return std::to_string(displayHour) + ":" + std::string(time->substr(colon + 1)) + (*hour < 12 ? " AM" : " PM");
}

}  // namespace kelda
