#pragma once

#include <string>
#include <vector>

#include "desktop/support/VirtualDisplay.hpp"

namespace kelda::testing {

/// Runs xdotool on `display`; the arguments are one xdotool command chain. Returns what it printed;
/// throws when it fails.
std::string xdotool(const VirtualDisplay& display, const std::vector<std::string>& arguments);

/// Moves the pointer to (x, y) of the screen, waits until it is there, and clicks `button` (1 is the primary).
void clickAt(const VirtualDisplay& display, int x, int y, int button = 1);

/// Presses the primary button at (x, y) of the screen, drags by (dx, dy) in steps and lets go.
void drag(const VirtualDisplay& display, int x, int y, int dx, int dy);

/// Presses `keys`, xdotool's names for them, one after the other on whatever has the keyboard,
/// `delayMilliseconds` apart.
void pressKeys(const VirtualDisplay& display, const std::vector<std::string>& keys, int delayMilliseconds = 40);

}  // namespace kelda::testing
