#include "render/FontSet.hpp"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <string>

namespace kelda {
namespace {

/// The pinned families, then the fallback ones, as Pango reads a list of them.
const std::string& families() {
    static const std::string list = [] {
        std::string joined;
        for (const auto& group : {std::span<const std::string_view>(pinnedFamilies), std::span<const std::string_view>(fallbackFamilies)}) {
            for (std::string_view family : group) joined.append(joined.empty() ? "" : ",").append(family);
        }
        return joined;
    }();
    return list;
}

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

FontSet::FontSet(std::span<const std::string_view> files) {
    FcConfig* config = pinnedConfiguration(files);
    fontMap_.reset(pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT));
    // Without a font in the private configuration, the machine's own at least show the text.
    if (config) {
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_.get()), config);
        FcConfigDestroy(config);
    }
}

FontDescription fontDescription(const Font& font) {
    FontDescription description(pango_font_description_new(), pango_font_description_free);
    pango_font_description_set_family_static(description.get(), families().c_str());
    pango_font_description_set_weight(description.get(), static_cast<PangoWeight>(weightOf(font.weight)));
    pango_font_description_set_absolute_size(description.get(), font.size * PANGO_SCALE);
    return description;
}

}  // namespace kelda
