#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/support/HostSession.hpp"

namespace kelda::testing {

/// The whole of the file at `path`, byte for byte; empty when it cannot be read.
std::string readText(const std::filesystem::path& path);

/// Writes `text` in place as the file at `path`, making its folder if need be.
void writeText(const std::filesystem::path& path, std::string_view text);

/// Runs xdotool on the session's display; each argument list is one xdotool command chain.
void xdotool(HostSession& session, const std::vector<std::string>& arguments);

/// Presses the primary button at (x, y) of the screen, drags by (dx, dy) in steps and lets go.
void drag(HostSession& session, int x, int y, int dx, int dy);

/// Waits up to `timeout` until `condition` holds, checking every 20 ms.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace kelda::testing
