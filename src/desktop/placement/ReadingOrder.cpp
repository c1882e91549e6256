/*
 * Finds the next tile by sorting indices rather than the tiles, so the answer is an index into the
 * caller's own vector.
 */
#include "desktop/placement/ReadingOrder.hpp"

#include <algorithm>
#include <numeric>
#include <utility>

namespace kelda {

std::optional<std::size_t> nextInReadingOrder(const std::vector<Rect>& tiles, std::optional<std::size_t> current,
                                              FocusDirection direction) {
    if (tiles.empty()) return std::nullopt;
    std::vector<std::size_t> order(tiles.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable, so that tiles standing on one another keep host.ini's order.
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
        // Tops are level only when equal: a tile at y 11 follows one at y 10, however far left it
        // stands.
        return std::pair(tiles[a].y, tiles[a].x) < std::pair(tiles[b].y, tiles[b].x);
    });
    const std::size_t count = order.size();
    if (!current || *current >= count) return direction == FocusDirection::forward ? order.front() : order.back();
    const std::size_t rank = static_cast<std::size_t>(std::ranges::find(order, *current) - order.begin());
    // Adding count before subtracting keeps the unsigned rank from wrapping below zero: rank 0 of
    // 3 goes back to 2.
    return order[direction == FocusDirection::forward ? (rank + 1) % count : (rank + count - 1) % count];
}

}  // namespace kelda
