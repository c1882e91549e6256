#pragma once

#include <optional>
#include <string>

namespace kelda {

/// Asks the running desktop host to reload every widget's timeline, or those of one kind. Returns
/// nothing when the host took the request, else what went wrong, as one line.
std::optional<std::string> requestReload(const std::optional<std::string>& kind);

/// Asks the running desktop host to show its gallery, to add widgets and arrange them. Returns
/// nothing when the host took the request, else what went wrong, as one line.
std::optional<std::string> requestGallery();

}  // namespace kelda
