#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Environment.hpp"
#include "platform/View.hpp"

namespace kelda {

/// The row at the top of a data face: the seal, the title in capitals, and a count badge when
/// `count` is above zero.
View header(std::string_view title, std::optional<std::int64_t> count, ColorScheme scheme);

/// `text` upper-cased by the full Unicode rules of the root locale, the same whatever the user's.
std::string uppercasedTitle(std::string_view text);

}  // namespace kelda
