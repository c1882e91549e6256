#pragma once

#include <fontconfig/fontconfig.h>

#include <array>
#include <span>
#include <string_view>

namespace kelda {

/// The font files texts are set in, in fallback order: Inter in the five weights the views use,
/// then Arabic, Japanese and Chinese, and colour emoji for what Inter lacks. Naming files rather
/// than families keeps every machine drawing the same glyphs.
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

/// A fontconfig configuration that holds only `files` (a reference the caller owns), or null when
/// none of them can be loaded: the whole process's, when it is pinned to them, else built now.
FcConfig* pinnedConfiguration(std::span<const std::string_view> files);

/// Makes the given font files fontconfig's configuration for the whole process, in place of the
/// machine's. Pango otherwise loads the machine's whole configuration on a thread of its own and
/// waits for it before setting the first text, even in a font set of pinned files. For processes
/// that draw only widgets, called before any font set exists; nothing changes if no file loads.
void pinFontsForTheWholeProcess(std::span<const std::string_view> files = pinnedFontFiles);

}  // namespace kelda
