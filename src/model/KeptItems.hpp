#pragma once

#include <cstddef>
#include <limits>
#include <type_traits>

#include "model/Snapshot.hpp"

namespace kelda {

/// How many items of each list a decoded snapshot keeps, from the first. The items past them are
/// decoded all the same, so that a bad one still rejects the document, and are then dropped; the
/// counts stay as the document says.
struct KeptItems {
    static constexpr std::size_t every = std::numeric_limits<std::size_t>::max();

    std::size_t needsOk = every;
    std::size_t numbers = every;
    std::size_t todos = every;

    /// How many items a list of `Element` keeps.
    template <class Element>
    constexpr std::size_t of() const {
        if constexpr (std::is_same_v<Element, Glance::NeedsOkItem>) {
            return needsOk;
        } else if constexpr (std::is_same_v<Element, Glance::Number>) {
            return numbers;
        } else {
            static_assert(std::is_same_v<Element, Glance::Todo>, "a list the snapshot does not hold");
            return todos;
        }
    }

    bool operator==(const KeptItems&) const = default;
};

}  // namespace kelda
