#pragma once

#include <optional>
#include <string_view>

#include "platform/Color.hpp"

namespace kelda {

/// The opaque colour of "#RRGGBB" or "RRGGBB", surrounding blanks ignored; coral for anything else,
/// so a bad accent from the host app never leaves a face without a colour.
Color hexColor(std::optional<std::string_view> text);

}  // namespace kelda
