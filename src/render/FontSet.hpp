#pragma once

#include <pango/pango.h>

#include <memory>
#include <span>
#include <string_view>

#include "desktop/base/GlibHandles.hpp"
#include "host/View.hpp"
#include "render/PinnedFonts.hpp"

namespace kelda {

/// A Pango font map that sees only the given font files, never the machine's own fonts, unless
/// none of the files can be loaded: then the machine's fonts stand in so text still sets.
class FontSet {
public:
    explicit FontSet(std::span<const std::string_view> files = pinnedFontFiles);

    /// The map to create Pango contexts from; owned by the set.
    PangoFontMap* fontMap() const { return fontMap_.get(); }

private:
    GObjectPointer<PangoFontMap> fontMap_;
};

/// Owns a Pango font description.
using FontDescription = std::unique_ptr<PangoFontDescription, void (*)(PangoFontDescription*)>;

/// Describes `font` for Pango: Inter first, then the fallback families, at the font's weight and
/// at `font.size` user-space units, so one point is one unit whatever the context's scale.
FontDescription fontDescription(const Font& font);

}  // namespace kelda
