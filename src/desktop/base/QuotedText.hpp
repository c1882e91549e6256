#pragma once

#include <string>
#include <string_view>

namespace kelda {

/// Someone else's text made fit to quote in a one-line message: at most `limit` characters, cut
/// with "…", control characters and bytes that are not UTF-8 written as \xNN escapes.
std::string quotedText(std::string_view text, std::size_t limit = 200);

}  // namespace kelda
