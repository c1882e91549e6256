// Pixels are the point here: a few whole faces drawn from the built-in sample are compared with
// reviewed pictures. To accept new pictures after a deliberate change, run
//   KELDA_UPDATE_GOLDENS=1 ctest --test-dir build -R GoldenImage
// and look at every changed file under tests/render/golden before committing it.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/Store.hpp"
#include "render/PngEncoder.hpp"
#include "render/TileRenderer.hpp"
#include "widgets/NeedsOkView.hpp"
#include "widgets/NumbersView.hpp"
#include "widgets/TodosView.hpp"

namespace kelda {
namespace {

/// Straight-alpha RGBA pixels of a PNG.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

std::optional<Picture> decode(const std::vector<std::uint8_t>& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    Picture picture{static_cast<int>(image.width), static_cast<int>(image.height),
                    std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) return std::nullopt;
    return picture;
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

/// Red where the pictures differ beyond the tolerance, a faint copy of the expected picture elsewhere.
std::vector<std::uint8_t> differenceImage(const Picture& expected, const Picture& actual, int tolerance) {
    std::vector<std::uint8_t> rgba(expected.rgba.size());
    for (std::size_t at = 0; at < rgba.size(); at += 4) {
        bool differs = false;
        for (int channel = 0; channel < 4; ++channel) {
            differs = differs || std::abs(expected.rgba[at + channel] - actual.rgba[at + channel]) > tolerance;
        }
        const std::uint8_t faint = static_cast<std::uint8_t>(expected.rgba[at] / 4 + 180);
        rgba[at] = differs ? 255 : faint;
        rgba[at + 1] = differs ? 0 : faint;
        rgba[at + 2] = differs ? 0 : faint;
        rgba[at + 3] = 255;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(expected.width);
    image.height = static_cast<png_uint_32>(expected.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<std::uint8_t> bytes(size);
    png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr);
    return bytes;
}

struct Golden {
    const char* name;
    WidgetFamily family;
    ColorScheme scheme;
    std::function<View(const GlanceEntry&, const Environment&)> face;
    bool withSample;
};

TEST(GoldenImage, FacesDrawAsReviewed) {
    // Per channel, antialiasing may differ a little between builds; shapes and glyphs may not.
    constexpr int tolerance = 24;
    constexpr double allowedShare = 0.002;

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

        const auto expected = decode(readBytes(goldenPath));
        const auto actual = decode(actualBytes);
        ASSERT_TRUE(expected) << "no golden picture at " << goldenPath;
        ASSERT_TRUE(actual);
        ASSERT_EQ(actual->width, expected->width);
        ASSERT_EQ(actual->height, expected->height);

        std::size_t differing = 0;
        for (std::size_t at = 0; at < actual->rgba.size(); at += 4) {
            for (int channel = 0; channel < 4; ++channel) {
                if (std::abs(actual->rgba[at + channel] - expected->rgba[at + channel]) > tolerance) {
                    ++differing;
                    break;
                }
            }
        }
        const double share = static_cast<double>(differing) / static_cast<double>(actual->rgba.size() / 4);
        if (share > allowedShare) {
            const auto folder = std::filesystem::absolute("golden-failures");
            std::filesystem::create_directories(folder);
            const auto stem = folder / golden.name;
            writeBytes(stem.string() + "-expected.png", readBytes(goldenPath));
            writeBytes(stem.string() + "-actual.png", actualBytes);
            writeBytes(stem.string() + "-diff.png", differenceImage(*expected, *actual, tolerance));
            ADD_FAILURE() << differing << " pixels differ; see " << stem.string() << "-{expected,actual,diff}.png";
        }
    }
}

}  // namespace
}  // namespace kelda
