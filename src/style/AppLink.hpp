#pragma once

#include <optional>
#include <string_view>

#include "platform/Url.hpp"

namespace kelda {

/// The kelda:// deep link that opens `path` in the host app; its home screen when the path is
/// missing, does not start with "/", or does not make a valid URL.
Url appLink(std::optional<std::string_view> path);

}  // namespace kelda
