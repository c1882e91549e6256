#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "render/Geometry.hpp"

namespace kelda {

/// Which way the keyboard moves: Tab, F6 and the focus command forward; with Shift, backward.
enum class FocusDirection { forward, backward };

/// The tile the keyboard moves to from `current` (an index into `tiles`, frames on the desktop;
/// none when the keyboard is on none of them), in reading order: from the top down, and left to
/// right among tiles whose tops are level. Past the last it goes round to the first and the other
/// way round; from none, forward goes to the first and backward to the last. None without tiles.
std::optional<std::size_t> nextInReadingOrder(const std::vector<Rect>& tiles, std::optional<std::size_t> current,
                                              FocusDirection direction);

}  // namespace kelda
