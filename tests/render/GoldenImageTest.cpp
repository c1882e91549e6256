// Pixels are the point here: a few whole faces drawn from the built-in sample are compared with
// reviewed pictures. Each text stack (the versions of Pango, HarfBuzz, Cairo and the Inter files)
// has pictures of its own, since a new version of any of them moves glyphs by a pixel here and there
// or draws them anew, which no tolerance that still sees a missing glyph could absorb. To accept new
// pictures after a deliberate change, or draw those of a new stack, run
//   KELDA_UPDATE_GOLDENS=1 ctest --test-dir build -R GoldenImage
// and look at every changed file under tests/render/golden before committing it. It rewrites only
// the pictures that no longer match.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <hb.h>
#include <pango/pango.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "model/Store.hpp"
#include "render/PinnedFonts.hpp"
#include "render/PngEncoder.hpp"
#include "render/TileRenderer.hpp"
#include "support/Picture.hpp"
#include "widgets/NeedsOkView.hpp"
#include "widgets/NumbersView.hpp"
#include "widgets/TodosView.hpp"

namespace kelda {
namespace {

using namespace testing;

/// Drawn by the very libraries and fonts that drew the golden, a face may differ from it only by
/// rounding noise: a level or two in a channel, in two or three pixels of a tile at most, never a
/// glyph's worth (a period at the end of a line is about ten).
constexpr PixelTolerance goldenTolerance{.perChannel = 8, .share = 0.00001};

/// The versions that lay out, shape and draw text, as a folder name: "pango-1.50+harfbuzz-6+cairo-1.16+inter-3.019".
std::string textStack() {
    const auto majorMinor = [](std::string version) { return version.substr(0, version.rfind('.')); };
    unsigned harfbuzzMajor = 0, minor = 0, micro = 0;
    hb_version(&harfbuzzMajor, &minor, &micro);
    int interVersion = 0;  // the font's revision, 16.16 fixed point
    const std::string inter(pinnedFontFiles.front());
    if (FcPattern* pattern =
            FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(inter.c_str()), 0, nullptr, nullptr)) {
        FcPatternGetInteger(pattern, FC_FONTVERSION, 0, &interVersion);
        FcPatternDestroy(pattern);
    }
    char interText[16];
    std::snprintf(interText, sizeof interText, "%d.%03d", interVersion >> 16,
                  static_cast<int>(((interVersion & 0xFFFF) * 1000 + 0x8000) >> 16));
    return "pango-" + majorMinor(pango_version_string()) + "+harfbuzz-" + std::to_string(harfbuzzMajor) + "+cairo-" +
           majorMinor(cairo_version_string()) + "+inter-" + interText;
}

struct Golden {
    const char* name;
    WidgetFamily family;
    ColorScheme scheme;
    std::function<View(const GlanceEntry&, const Environment&)> face;
    bool withSample;
};

const Snapshot& sample() {
    static const Snapshot snapshot = Store::sample(FixedClock(Date{1'765'000'000}));
    return snapshot;
}

std::vector<std::uint8_t> drawn(const Golden& golden, const std::optional<Snapshot>& snapshot) {
    static const TileRenderer renderer;
    const GlanceEntry entry{Date{*sample().writtenAt + 60}, snapshot};
    const RenderedTile tile = renderer.render(golden.face(entry, Environment{golden.family, golden.scheme}),
                                              golden.family, 2);
    return encodePng(tile.surface.get());
}

const Golden todosMediumDark{
    "todos-medium-dark", WidgetFamily::systemMedium, ColorScheme::dark,
    [](const GlanceEntry& entry, const Environment& environment) { return TodosView{entry}.body(environment); }, true};

TEST(GoldenImage, FacesDrawAsReviewed) {
    const Golden goldens[] = {
        todosMediumDark,
        {"needs-ok-small-light", WidgetFamily::systemSmall, ColorScheme::light,
         [](const GlanceEntry& entry, const Environment& environment) { return NeedsOkView{entry}.body(environment); },
         true},
        {"signed-out-small-dark", WidgetFamily::systemSmall, ColorScheme::dark,
         [](const GlanceEntry& entry, const Environment& environment) { return NumbersView{entry}.body(environment); },
         false},
    };
    const std::string stack = textStack();
    const auto folder = std::filesystem::path(KELDA_TEST_DATA) / "golden" / stack;
    const bool update = std::getenv("KELDA_UPDATE_GOLDENS") != nullptr;
    for (const Golden& golden : goldens) {
        SCOPED_TRACE(golden.name);
        const std::vector<std::uint8_t> actualBytes =
            drawn(golden, golden.withSample ? std::optional<Snapshot>(sample()) : std::nullopt);
        const auto goldenPath = folder / (std::string(golden.name) + ".png");
        const auto expected = decodePng(readBytes(goldenPath));
        const auto actual = decodePng(actualBytes);
        ASSERT_TRUE(actual);
        const bool same = expected && comparePictures(*expected, *actual, goldenTolerance).within(goldenTolerance);
        if (update) {
            if (!same) {
                std::filesystem::create_directories(folder);
                writeBytes(goldenPath, actualBytes);
                std::cout << "wrote " << goldenPath.string() << "\n";
            }
            continue;
        }
        ASSERT_TRUE(expected) << "no golden picture for this text stack at " << goldenPath
                              << ": draw them with KELDA_UPDATE_GOLDENS=1, look at each, and commit them";
        if (!same) {
            const PictureComparison comparison = comparePictures(*expected, *actual, goldenTolerance);
            const std::string prefix = writeFailurePictures(std::filesystem::absolute("golden-failures"), golden.name,
                                                            *expected, *actual, goldenTolerance);
            ADD_FAILURE() << comparison.differing << " pixels differ; see " << prefix << "-{expected,actual,diff}.png";
        }
    }
}

TEST(GoldenImage, TheToleranceSeesAMovedOrAMissingGlyph) {
    const auto withFirstTitle = [](std::string title) {
        Snapshot changed = sample();
        changed.glance->todos->items->front().title = std::move(title);
        return *decodePng(drawn(todosMediumDark, changed));
    };
    const Picture reviewed = withFirstTitle("Call the lab about the invoice");
    struct Case {
        const char* what;
        const char* title;
    };
    const Case cases[] = {
        {"the last glyph missing", "Call the lab about the invoic"},
        {"a glyph missing inside", "Call the lab about the invice"},
        {"the last word moved by a hair space", "Call the lab about the\u200A invoice"},
        {"a period added", "Call the lab about the invoice."},
    };
    EXPECT_TRUE(comparePictures(reviewed, withFirstTitle("Call the lab about the invoice"), goldenTolerance)
                    .within(goldenTolerance));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureComparison comparison = comparePictures(reviewed, withFirstTitle(c.title), goldenTolerance);
        EXPECT_FALSE(comparison.within(goldenTolerance)) << comparison.differing << " pixels differ";
    }
}

}  // namespace
}  // namespace kelda
