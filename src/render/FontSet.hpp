#pragma once

#include <pango/pango.h>

#include <memory>
#include <span>
#include <string_view>

#include "platform/View.hpp"
#include "render/PinnedFonts.hpp"
#include "utility/glib/GlibHandles.hpp"

namespace kelda {

/// A Pango font map that sees the given font files for the pinned families and the machine's fonts
/// for every other, without the person's own font rules; when it finds no font at all, the
/// machine's configuration stands in so text still sets.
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

/// Describes `font` for Pango: Inter first, then the pinned and the fallback families, at the font's weight and
/// at `font.size` user-space units, so one point is one unit whatever the context's scale.
FontDescription fontDescription(const Font& font);

}  // namespace kelda
