#include "render/PinnedFonts.hpp"

#include <glib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kelda {
namespace {

// The rules of the private configuration. Font files are read through the machine's caches, which
// the font packages keep current; opening each file to learn what it holds would cost more than
// drawing a tile. The machine's font folders stand behind the pinned files, for the scripts these
// lack. Bitmap glyphs (the colour emoji) come in a few fixed sizes, so the chosen size is scaled to
// the one asked for, as the machine-wide configuration would.
constexpr const char* configurationRules = R"(<?xml version="1.0"?>
<fontconfig>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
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

std::string escaped(std::string_view text) {
    gchar* markup = g_markup_escape_text(text.data(), static_cast<gssize>(text.size()));
    std::string result(markup);
    g_free(markup);
    return result;
}

/// A rule that keeps, of the pinned families, only `files`, wherever else fonts of those families lie.
std::string onlyTheseFiles(std::span<const std::string_view> files) {
    std::string rule = "<fontconfig><selectfont><acceptfont>";
    for (std::string_view file : files) {
        rule.append(R"(<pattern><patelt name="file"><string>)").append(escaped(file)).append("</string></patelt></pattern>");
    }
    rule += "</acceptfont><rejectfont>";
    for (std::string_view family : pinnedFamilies) {
        rule.append(R"(<pattern><patelt name="family"><string>)").append(escaped(family)).append("</string></patelt></pattern>");
    }
    return rule + "</rejectfont></selectfont></fontconfig>";
}

void parse(FcConfig* config, const std::string& rules) {
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rules.c_str()), FcTrue);
}

/// The configuration the whole process was pinned to, held for good, and the files it holds.
struct ProcessPins {
    FcConfig* config = nullptr;
    std::vector<std::string> files;
};

ProcessPins& processPins() {
    static ProcessPins pins;
    return pins;
}

FcConfig* builtConfiguration(std::span<const std::string_view> files) {
    FcConfig* config = FcConfigCreate();
    parse(config, configurationRules);
    parse(config, onlyTheseFiles(files));
    if (FcConfigBuildFonts(config)) {
        for (const FcSetName set : {FcSetSystem, FcSetApplication}) {
            const FcFontSet* loaded = FcConfigGetFonts(config, set);
            if (loaded && loaded->nfont > 0) return config;
        }
    }
    FcConfigDestroy(config);
    return nullptr;
}

}  // namespace

FcConfig* pinnedConfiguration(std::span<const std::string_view> files) {
    // Building one reads the font caches and parses the rules again: the process's own serves
    // every font set of the same files.
    const ProcessPins& pins = processPins();
    if (pins.config && FcConfigGetCurrent() == pins.config && std::ranges::equal(pins.files, files)) {
        return FcConfigReference(pins.config);
    }
    return builtConfiguration(files);
}

void pinFontsForTheWholeProcess(std::span<const std::string_view> files) {
    if (FcConfig* config = builtConfiguration(files)) {
        FcConfigSetCurrent(config);
        ProcessPins& pins = processPins();
        if (pins.config) FcConfigDestroy(pins.config);
        pins = ProcessPins{.config = config, .files = {files.begin(), files.end()}};
    }
}

}  // namespace kelda
