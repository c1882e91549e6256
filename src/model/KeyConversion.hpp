#pragma once

#include <string>
#include <string_view>

namespace kelda {

/// Spells a snapshot key the way fields are named in code, so `written_at` and `WRITTEN_AT` both
/// become `writtenAt` while a key of one word, such as `writtenAt`, stays as it is. Underscores at
/// either end are kept. Returns `key` itself when nothing changes, which is the common case and
/// costs no copy; otherwise the result lives in `buffer`, which is overwritten.
std::string_view convertFromSnakeCase(std::string_view key, std::string& buffer);

}  // namespace kelda
