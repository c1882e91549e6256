#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kelda {

/// The text shown for a literal: its translation (the English key when there is none), with
/// `arguments` inserted in order into its "%lld" places as plain decimal integers.
std::string localizedString(std::string_view key, std::span<const std::int64_t> arguments = {});

}  // namespace kelda
