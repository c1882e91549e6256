#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace kelda {

/// The present texts joined with " · "; an absent text is dropped, an empty one keeps its place.
/// A text that could reorder its neighbours (right-to-left letters, direction controls) is joined
/// in a Unicode isolate of its own, so that it cannot change the direction of the others.
std::string middleDotJoin(std::initializer_list<std::optional<std::string_view>> parts);

}  // namespace kelda
