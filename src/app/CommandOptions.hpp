#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

#include "app/ProviderRequest.hpp"

namespace CLI {
class App;
class Validator;
}  // namespace CLI

namespace kelda {

/// How `--help` describes a WIDGET argument.
inline constexpr const char* widgetArgumentHelp = "A kind suffix (needs-ok, numbers, todos, next-up, ask) or a full kind";

/// The whole of `text` as a number in plain decimal notation, or nothing when any of it is not.
template <class Number>
std::optional<Number> parseNumber(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

/// Refuses an empty path, which names no file or folder to write.
const CLI::Validator& nonEmptyPath();

/// The `--preview | --placeholder` pair that picks a provider request; the timeline when neither is given.
struct RequestFlags {
    bool preview = false;
    bool placeholder = false;

    void addTo(CLI::App& command);

    TimelineRequest request() const {
        if (preview) return TimelineRequest::preview;
        return placeholder ? TimelineRequest::placeholder : TimelineRequest::timeline;
    }
};

}  // namespace kelda
