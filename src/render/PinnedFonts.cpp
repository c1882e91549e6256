#include "render/PinnedFonts.hpp"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace kelda {
namespace {

// The rules of the private configuration. Font files are read through the machine's caches, which
// the font packages keep current; opening each file to learn what it holds would cost more than
// drawing a tile. Bitmap glyphs (the colour emoji) come in a few fixed sizes, so the chosen size is
// scaled to the one asked for, as the machine-wide configuration would.
constexpr const char* configurationRules = R"(<?xml version="1.0"?>
<fontconfig>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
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

/// A rule that keeps only `files` of the folders they are in.
std::string onlyTheseFiles(std::span<const std::string_view> files) {
    std::string rule = "<fontconfig><selectfont><acceptfont>";
    for (std::string_view file : files) {
        gchar* escaped = g_markup_escape_text(file.data(), static_cast<gssize>(file.size()));
        rule.append("<glob>").append(escaped).append("</glob>");
        g_free(escaped);
    }
    return rule + "</acceptfont><rejectfont><glob>*</glob></rejectfont></selectfont></fontconfig>";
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
    std::set<std::filesystem::path> folders;
    for (std::string_view file : files) folders.insert(std::filesystem::path(file).parent_path());
    for (const std::filesystem::path& folder : folders) {
        FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder.c_str()));
    }
    const FcFontSet* loaded = FcConfigGetFonts(config, FcSetApplication);
    if (loaded && loaded->nfont > 0) return config;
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
