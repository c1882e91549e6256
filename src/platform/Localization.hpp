#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kelda {

/// Marks a literal as a localizable key where it is stored to be looked up later (a widget's gallery
/// name and description), so the catalogue extractor finds it; the key comes back unchanged.
constexpr const char* localizableKey(const char* key) { return key; }

/// The text shown for a literal: its translation (the English key when there is none), with
/// `arguments` inserted in order into its "%lld" places as plain decimal integers.
std::string localizedString(std::string_view key, std::span<const std::int64_t> arguments = {});

/// Takes the user's message language from the environment (LC_ALL, LC_MESSAGES, LANG, LANGUAGE).
/// Call it at the start of the program, before any other thread runs.
void adoptUserLanguage();

}  // namespace kelda
