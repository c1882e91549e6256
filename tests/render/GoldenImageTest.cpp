// Pixels are the point here: a few whole faces drawn from the built-in sample are compared with
// reviewed pictures. To accept new pictures after a deliberate change, run
//   KELDA_UPDATE_GOLDENS=1 ctest --test-dir build -R GoldenImage
// and look at every changed file under tests/render/golden before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/Store.hpp"
#include "render/PngEncoder.hpp"
#include "render/TileRenderer.hpp"
#include "support/Picture.hpp"
#include "widgets/NeedsOkView.hpp"
#include "widgets/NumbersView.hpp"
#include "widgets/TodosView.hpp"

namespace kelda {
namespace {

using namespace testing;

struct Golden {
    const char* name;
    WidgetFamily family;
    ColorScheme scheme;
    std::function<View(const GlanceEntry&, const Environment&)> face;
    bool withSample;
};

TEST(GoldenImage, FacesDrawAsReviewed) {
    const PixelTolerance tolerance;

    const Snapshot& sample = Store::sample(FixedClock(Date{1'765'000'000}));
    const Golden goldens[] = {
        {"todos-medium-dark", WidgetFamily::systemMedium, ColorScheme::dark,
         [](const GlanceEntry& entry, const Environment& environment) { return TodosView{entry}.body(environment); },
         true},
        {"needs-ok-small-light", WidgetFamily::systemSmall, ColorScheme::light,
         [](const GlanceEntry& entry, const Environment& environment) { return NeedsOkView{entry}.body(environment); },
         true},
        {"signed-out-small-dark", WidgetFamily::systemSmall, ColorScheme::dark,
         [](const GlanceEntry& entry, const Environment& environment) { return NumbersView{entry}.body(environment); },
         false},
    };
    const TileRenderer renderer;
    const bool update = std::getenv("KELDA_UPDATE_GOLDENS") != nullptr;
    for (const Golden& golden : goldens) {
        SCOPED_TRACE(golden.name);
        const GlanceEntry entry{Date{*sample.writtenAt + 60},
                                golden.withSample ? std::optional<Snapshot>(sample) : std::nullopt};
        const RenderedTile tile =
            renderer.render(golden.face(entry, Environment{golden.family, golden.scheme}), golden.family, 2);
        const std::vector<std::uint8_t> actualBytes = encodePng(tile.surface.get());
        const auto goldenPath = std::filesystem::path(KELDA_TEST_DATA) / "golden" / (std::string(golden.name) + ".png");
        if (update) {
            writeBytes(goldenPath, actualBytes);
            continue;
        }

        const auto expected = decodePng(readBytes(goldenPath));
        const auto actual = decodePng(actualBytes);
        ASSERT_TRUE(expected) << "no golden picture at " << goldenPath;
        ASSERT_TRUE(actual);
        ASSERT_EQ(actual->width, expected->width);
        ASSERT_EQ(actual->height, expected->height);

        const PictureComparison comparison = comparePictures(*expected, *actual, tolerance);
        if (!comparison.within(tolerance)) {
            const std::string prefix = writeFailurePictures(std::filesystem::absolute("golden-failures"), golden.name,
                                                            *expected, *actual, tolerance);
            ADD_FAILURE() << comparison.differing << " pixels differ; see " << prefix << "-{expected,actual,diff}.png";
        }
    }
}

}  // namespace
}  // namespace kelda
