#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace kelda {

/// The present texts joined with " · ", each in a Unicode isolate of its own so that none changes
/// the direction of another; an absent text is dropped, an empty one keeps its place.
std::string middleDotJoin(std::initializer_list<std::optional<std::string_view>> parts);

}  // namespace kelda
