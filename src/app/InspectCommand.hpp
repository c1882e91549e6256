#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

#include "platform/Clock.hpp"

namespace kelda {

/// Decodes `file` (default: the shared container's glance.json) and prints it as JSON; a rejected
/// document exits 1 with the reason and its JSON path, which the widgets themselves never show.
int inspectCommand(const std::optional<std::filesystem::path>& file, std::ostream& out, std::ostream& err);

/// Prints the built-in sample day as JSON that a glance.json may hold, written at the clock's now.
int sampleCommand(const Clock& clock, std::ostream& out);

}  // namespace kelda
