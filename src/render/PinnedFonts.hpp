#pragma once

#include <fontconfig/fontconfig.h>

#include <array>
#include <span>
#include <string_view>

namespace kelda {

/// The font files texts are set in first, in fallback order: Inter in the five weights the views
/// use, then Arabic, Japanese and Chinese, and colour emoji for what Inter lacks. Naming files
/// rather than families keeps every machine drawing the same glyphs for what they cover.
inline constexpr std::array<std::string_view, 9> pinnedFontFiles = {
    "/usr/share/fonts/opentype/inter/Inter-Regular.otf",
    "/usr/share/fonts/opentype/inter/Inter-Medium.otf",
    "/usr/share/fonts/opentype/inter/Inter-SemiBold.otf",
    "/usr/share/fonts/opentype/inter/Inter-Bold.otf",
    "/usr/share/fonts/opentype/inter/Inter-ExtraBold.otf",
    "/usr/share/fonts/truetype/noto/NotoSansArabicUI-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansArabicUI-Bold.ttf",
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
};

/// The families of the pinned files, in the order Pango tries them for a character. No other file
/// of these families is used.
inline constexpr std::array<std::string_view, 4> pinnedFamilies = {
    "Inter", "Noto Sans Arabic UI", "Droid Sans Fallback", "Noto Color Emoji"};

/// The families tried after the pinned ones, for the scripts those lack: sans-serif faces of the
/// Debian packages the program depends on (fonts-noto-core, fonts-noto-ui-core, fonts-nanum), the
/// interface cuts where there are any, whose lines are no taller than Inter's. A character none of
/// them has is set in whichever of the machine's fonts has it.
inline constexpr std::array<std::string_view, 20> fallbackFamilies = {
    "Noto Sans Hebrew",       "Noto Sans Devanagari UI", "Noto Sans Bengali UI",   "Noto Sans Gurmukhi UI",
    "Noto Sans Gujarati UI",  "Noto Sans Oriya UI",      "Noto Sans Tamil UI",     "Noto Sans Telugu UI",
    "Noto Sans Kannada UI",   "Noto Sans Malayalam UI",  "Noto Sans Sinhala UI",   "Noto Sans Thai UI",
    "Noto Sans Lao UI",       "Noto Sans Khmer UI",      "Noto Sans Myanmar UI",   "NanumGothic",
    "Noto Sans Georgian",     "Noto Sans Armenian",      "Noto Sans Ethiopic",     "Noto Sans",
};

/// A fontconfig configuration (a reference the caller owns) holding `files` for the pinned
/// families and the machine's fonts of every other family, never the person's own font rules;
/// null when it holds no font at all. The whole process's, when it is pinned to the same files,
/// else built now.
FcConfig* pinnedConfiguration(std::span<const std::string_view> files);

/// Makes that configuration fontconfig's for the whole process, in place of the machine's. Pango
/// otherwise loads the machine's whole configuration on a thread of its own and waits for it before
/// setting the first text, even in a font set of its own configuration. For processes that draw
/// only widgets, called before any font set exists; nothing changes if no font loads.
void pinFontsForTheWholeProcess(std::span<const std::string_view> files = pinnedFontFiles);

}  // namespace kelda
