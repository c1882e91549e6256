#pragma once

#include <nlohmann/json.hpp>

#include "platform/View.hpp"

namespace kelda {

/// The tree as JSON: every node an object with its `type`, its parameters and its `children`.
nlohmann::ordered_json viewJson(const View& view);

}  // namespace kelda
