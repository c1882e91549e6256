#include "render/FontSet.hpp"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <string>

namespace kelda {
namespace {

// The families of the pinned files, in the order Pango should try them for a character.
constexpr const char* families = "Inter,Noto Sans Arabic UI,Droid Sans Fallback,Noto Color Emoji";

// The one rule the private configuration needs: bitmap glyphs (the colour emoji) come in a few fixed
// sizes, so scale the chosen size to the one asked for, as the machine-wide configuration would.
constexpr const char* scaleBitmaps = R"(<?xml version="1.0"?>
<fontconfig>
  <match target="font">
    <test name="outline" compare="eq"><bool>false</bool></test>
    <edit name="pixelsizefixupfactor" mode="assign">
      <divide><name target="pattern">pixelsize</name><name target="font">pixelsize</name></divide>
    </edit>
    <edit name="matrix" mode="assign">
      <times>
        <name>matrix</name>
        <matrix>
          <name>pixelsizefixupfactor</name><double>0</double>
          <double>0</double><name>pixelsizefixupfactor</name>
        </matrix>
      </times>
    </edit>
  </match>
</fontconfig>
)";

int weightOf(FontWeight weight) {
    switch (weight) {
        case FontWeight::regular: return 400;
        case FontWeight::medium: return 500;
        case FontWeight::semibold: return 600;
        case FontWeight::bold: return 700;
        case FontWeight::heavy: return 800;
    }
    return 400;
}

}  // namespace

FontSet::FontSet(std::span<const std::string_view> files)
    : fontMap_(pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT)) {
    FcConfig* config = FcConfigCreate();
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(scaleBitmaps), FcTrue);
    bool loadedAny = false;
    for (std::string_view file : files) {
        const std::string path(file);
        loadedAny |= FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str())) == FcTrue;
    }
    // An empty private configuration would set every text as boxes; the machine's fonts at least
    // show it while the missing files are installed.
    if (loadedAny) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_.get()), config);
    FcConfigDestroy(config);
}

FontDescription fontDescription(const Font& font) {
    FontDescription description(pango_font_description_new(), pango_font_description_free);
    pango_font_description_set_family_static(description.get(), families);
    pango_font_description_set_weight(description.get(), static_cast<PangoWeight>(weightOf(font.weight)));
    pango_font_description_set_absolute_size(description.get(), font.size * PANGO_SCALE);
    return description;
}

}  // namespace kelda
