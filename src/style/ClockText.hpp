#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelda {

/// The 12-hour reading of a 24-hour "H:MM" time, for faces that show times the way the user reads
/// them; text it cannot read is shown as written, and a missing time stays missing.
std::optional<std::string> clock(std::optional<std::string_view> time);

}  // namespace kelda
