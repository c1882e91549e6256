#pragma once

#include <string>

#include "platform/View.hpp"

namespace kelda {

/// What a text node says: translated with its arguments inserted, or verbatim.
std::string shownText(const node::Text& text);

}  // namespace kelda
