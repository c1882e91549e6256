#include "render/TileRenderer.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "RenderTestSupport.hpp"
#include "render/AccessibleContent.hpp"
#include "render/HitTest.hpp"
#include "widgets/FaceTestSupport.hpp"
#include "widgets/TodosView.hpp"

namespace kelda {
namespace {

using namespace testing;

/// One renderer for every test: setting up the fonts is slow.
const TileRenderer& renderer() {
    static const TileRenderer shared;
    return shared;
}

const Color canvas = Color::rgb(0x20, 0x40, 0x60);
const Pixel canvasPixel{0x20, 0x40, 0x60, 0xFF};
const Pixel clear{};

TEST(TileRenderer, FillsTheRoundedTileWithTheContainerBackgroundAtTheScale) {
    struct Case {
        WidgetFamily family;
        int scale;
        int width;
        int height;
    };
    const Case cases[] = {
        {WidgetFamily::systemSmall, 2, 340, 340},
        {WidgetFamily::systemMedium, 1, 364, 170},
        {WidgetFamily::systemMedium, 3, 1092, 510},
    };
    const View face = spacer().containerBackground(colorView(canvas));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " × " << c.height);
        const RenderedTile tile = renderer().render(face, c.family, c.scale);
        cairo_surface_t* surface = tile.surface.get();
        ASSERT_EQ(cairo_image_surface_get_width(surface), c.width);
        ASSERT_EQ(cairo_image_surface_get_height(surface), c.height);
        const int right = c.width - 1;
        const int bottom = c.height - 1;
        const int inset = 2 * c.scale;
        for (const auto& [x, y] : {std::pair{0, 0}, {right, 0}, {0, bottom}, {right, bottom}, {inset, inset}}) {
            EXPECT_EQ(pixelAt(surface, x, y), clear) << x << ", " << y;
        }
        // The margins are the background's too.
        for (const auto& [x, y] : {std::pair{c.width / 2, 0}, {0, c.height / 2}, {c.width / 2, c.height / 2}}) {
            EXPECT_EQ(pixelAt(surface, x, y), canvasPixel) << x << ", " << y;
        }
    }
}

TEST(TileRenderer, DrawsOnlyTheContentWhenTheFaceHasNoContainerBackground) {
    const RenderedTile tile = renderer().render(colorView(canvas), WidgetFamily::systemSmall, 1);
    EXPECT_EQ(pixelAt(tile.surface.get(), 85, 8), clear);
    EXPECT_EQ(pixelAt(tile.surface.get(), 85, 85), canvasPixel);
}

TEST(TileRenderer, ClicksOpenTheRowUnderThePointElseTheWidgetUrl) {
    const GlanceEntry entry = entryWith(R"({"signed_in": true, "written_at": 1765000000, "glance": {"todos": {
        "count": 4, "items": [
            {"title": "One", "time": "14:30", "href": "/todos/1"}, {"title": "Two"},
            {"title": "Three", "time": "noon", "href": "/todos/3"}, {"title": "Four", "href": "/todos/4"}]}}})");
    // Rendered from a temporary face: the tile keeps what its boxes point into.
    const RenderedTile tile = renderer().render(TodosView{entry}.body(mediumLight), WidgetFamily::systemMedium);

    std::vector<Rect> rows;
    const auto collectRows = [&rows](const auto& self, const LayoutBox& box) -> void {
        if (box.view->as<node::Link>()) rows.push_back(box.frame);
        for (const LayoutBox& child : box.children) self(self, child);
    };
    collectRows(collectRows, tile.content);
    const std::string urls[] = {"kelda:///todos/1", "kelda:///home", "kelda:///todos/3", "kelda:///todos/4"};
    ASSERT_EQ(rows.size(), std::size(urls));
    for (std::size_t row = 0; row < rows.size(); ++row) {
        SCOPED_TRACE(urls[row]);
        const Rect& frame = rows[row];
        // Full-width rows inside the margins, each below the one before.
        EXPECT_GE(frame.x, 16);
        EXPECT_LE(frame.x + frame.width, 348);
        EXPECT_GT(frame.width, 200);
        if (row > 0) {
            EXPECT_GE(frame.y, rows[row - 1].y + rows[row - 1].height);
        }
        EXPECT_EQ(hitTest(tile.content, {frame.x + 2, frame.y + frame.height / 2}), urls[row]);
        EXPECT_EQ(hitTest(tile.content, {frame.x + frame.width - 2, frame.y + frame.height / 2}), urls[row]);
    }
    for (const Point beside : {Point{4, rows[0].y + 2}, Point{360, 160}, Point{100, 4}}) {
        EXPECT_EQ(hitTest(tile.content, beside), "kelda:///todos") << beside.x << ", " << beside.y;
    }
}

TEST(TileRenderer, LaysOutWhereItDrawsSoThatClicksNeedNoDrawing) {
    const GlanceEntry entry = entryWith(R"({"signed_in": true, "written_at": 1765000000, "glance": {"todos": {
        "count": 2, "items": [{"title": "One", "time": "14:30", "href": "/todos/1"}, {"title": "Two"}]}}})");
    const View face = TodosView{entry}.body(mediumLight);
    const RenderedTile tile = renderer().render(face, WidgetFamily::systemMedium, 2);
    const LaidOutFace laidOut = renderer().layout(face, WidgetFamily::systemMedium);

    // Every link and text lies where the drawn tile has it, so a click answered from the layout
    // opens what the pixels show.
    EXPECT_EQ(accessibleContent(laidOut.content), accessibleContent(tile.content));
    ASSERT_TRUE(laidOut.background.has_value());

    const SurfaceHandle painted = renderer().paint(laidOut, WidgetFamily::systemMedium, 2, TextStyle::shown);
    cairo_surface_t* drawn = tile.surface.get();
    ASSERT_EQ(cairo_image_surface_get_stride(painted.get()), cairo_image_surface_get_stride(drawn));
    ASSERT_EQ(cairo_image_surface_get_height(painted.get()), cairo_image_surface_get_height(drawn));
    const auto bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(drawn)) *
                       static_cast<std::size_t>(cairo_image_surface_get_height(drawn));
    EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(painted.get()), cairo_image_surface_get_data(drawn), bytes), 0);
}

TEST(TileRenderer, DrawsOverAnImageInUseAsOnAFreshOne) {
    const GlanceEntry entry = entryWith(R"({"signed_in": true, "written_at": 1765000000, "glance": {"todos": {
        "count": 1, "items": [{"title": "One", "time": "14:30", "href": "/todos/1"}]}}})");
    const LaidOutFace laidOut = renderer().layout(TodosView{entry}.body(mediumLight), WidgetFamily::systemMedium);
    const SurfaceHandle fresh = renderer().paint(laidOut, WidgetFamily::systemMedium, 2, TextStyle::shown);
    const int width = cairo_image_surface_get_width(fresh.get());
    const int height = cairo_image_surface_get_height(fresh.get());

    // What an image drawn over held before, opaque ink everywhere and in the transparent corners
    // too, must not show through.
    const SurfaceHandle used(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    const ContextHandle context(cairo_create(used.get()));
    cairo_set_source_rgb(context.get(), 0.9, 0.1, 0.3);
    cairo_paint(context.get());
    renderer().paintOver(used.get(), laidOut, WidgetFamily::systemMedium, 2, TextStyle::shown);

    ASSERT_EQ(cairo_image_surface_get_stride(used.get()), cairo_image_surface_get_stride(fresh.get()));
    const auto bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(fresh.get())) *
                       static_cast<std::size_t>(height);
    EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(used.get()), cairo_image_surface_get_data(fresh.get()), bytes),
              0);
}

}  // namespace
}  // namespace kelda
