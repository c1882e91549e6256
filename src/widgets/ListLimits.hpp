#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "model/KeptItems.hpp"
#include "platform/Environment.hpp"
#include "platform/View.hpp"

namespace kelda {

/// How many approvals or numbers a face shows, in every family.
inline constexpr std::size_t listLimit = 3;

/// How many to-do rows fit: 3 in the small family, 4 in any other.
constexpr std::size_t todoRowLimit(WidgetFamily family) { return family == WidgetFamily::systemSmall ? 3 : 4; }

/// The items of each list that some face shows, in whatever family: what a host that only draws the
/// faces needs to keep of a snapshot.
inline constexpr KeptItems itemsAnyFaceShows{
    .needsOk = listLimit, .numbers = listLimit, .todos = todoRowLimit(WidgetFamily::systemMedium)};

/// One view per element of the list's first `limit` elements, in list order; an absent list is empty.
template <class Element>
View forEachOfFirst(const std::optional<std::vector<Element>>& list, std::size_t limit,
                    const std::function<View(const Element&)>& makeView) {
    std::vector<View> views;
    if (list) {
        const std::size_t count = std::min(limit, list->size());
        views.reserve(count);
        for (std::size_t offset = 0; offset < count; ++offset) views.push_back(makeView((*list)[offset]));
    }
    return forEach(std::move(views));
}

}  // namespace kelda
