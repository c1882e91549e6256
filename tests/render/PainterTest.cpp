/*
 * Paints small views onto in-memory Cairo surfaces and checks the resulting pixels: shapes,
 * borders, images, symbols, backgrounds and text. The tests give a view its frame by hand, through
 * a box tree or a literal LayoutBox, so the expected coordinates follow from the numbers in the
 * test. The box goes through painted(), which returns a surface that is then read at chosen points
 * by expectPixels(), summed up by Ink, or read directly with pixelAt(). Colours are compared in
 * premultiplied form. The tests share only constants and the text object inside painted(), so they
 * need no particular order.
 */
#include "render/Painter.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "RenderTestSupport.hpp"
#include "render/CairoHandle.hpp"

namespace kelda {
namespace {

using testing::boxTree;
using testing::near;
using testing::Pixel;
using testing::pixelAt;

const Color red{1, 0, 0, 1};
const Color blue{0, 0, 1, 1};
const Pixel redPixel{255, 0, 0, 255};
const Pixel bluePixel{0, 0, 255, 255};
// A new Cairo image surface starts fully transparent, so a pixel that no drawing reaches still
// compares equal to this.
const Pixel untouched{};

/// `root` painted on a clear surface of `width` × `height` points at `scale` pixels per point.
SurfaceHandle painted(const LayoutBox& root, int width, int height, int scale = 1,
                      TextStyle style = TextStyle::shown) {
    static const PangoText text;  // loading the fonts is slow; one serves every test
    // The surface is sized in pixels while frames are in points, so both sides grow with the
    // scale. ARGB32 stores premultiplied colour, which is why translucent expectations have their
    // colour channels scaled down.
    SurfaceHandle surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale));
    const ContextHandle context(cairo_create(surface.get()));
    // Must come before painting: it lets boxes keep their coordinates in points. At scale 4 a 20
    // point frame covers 80 pixels.
    cairo_scale(context.get(), scale, scale);
    Painter(text).paint(context.get(), root, style);
    return surface;
}

// Coordinates are surface pixels, not points, so a test painting at another scale has to multiply
// them itself.
struct PixelCheck {
    int x;
    int y;
    Pixel expected;
};

/// Checks pixels of `surface`; antialiasing may take a little off pixels the outline only just covers.
void expectPixels(cairo_surface_t* surface, const std::vector<PixelCheck>& checks) {
    for (const PixelCheck& check : checks) {
        const Pixel actual = pixelAt(surface, check.x, check.y);
        // A non-fatal check, so one wrong pixel doesn't hide the results for the others.
        EXPECT_TRUE(near(actual, check.expected, 12))
            << "at " << check.x << ", " << check.y << ": " << actual << " instead of " << check.expected;
    }
}

TEST(Painter, FillsShapesAndColoursWithinTheirFrames) {
    struct Case {
        const char* what;
        View view;
        Rect frame;
        std::vector<PixelCheck> pixels;
    };
    // Frames cover half-open ranges: {10, 10, 60, 40} fills columns 10 to 69 and rows 10 to 49.
    // The circle in it has its centre at (40, 30) and radius 20, so column 21 is red while column
    // 15, though inside the frame, stays clear. The capsule's left end is centred at (20, 30) with
    // radius 20: the middle of pixel (7, 17) is about 17.7 away and filled, that of (4, 14) about
    // 21.9 away and clear.
    const Case cases[] = {
        {"a circle is the largest one centred in the frame",
         fill(Shape::circle(), red),
         {10, 10, 60, 40},
         {{40, 30, redPixel}, {21, 30, redPixel}, {40, 10, redPixel}, {15, 30, untouched}, {11, 11, untouched},
          {68, 48, untouched}}},
        {"continuous corners stay clear while the edges are full",
         fill(Shape::roundedRectangle(12), red),
         {10, 10, 60, 40},
         {{40, 10, redPixel}, {10, 30, redPixel}, {69, 30, redPixel}, {40, 49, redPixel}, {10, 10, untouched},
          {11, 11, untouched}, {69, 10, untouched}, {10, 49, untouched}, {69, 49, untouched}}},
        {"a corner radius too large for the frame is clamped to it",
         fill(Shape::roundedRectangle(100), red),
         {10, 10, 60, 40},
         {{40, 10, redPixel}, {10, 30, redPixel}, {69, 30, redPixel}, {40, 49, redPixel}, {40, 30, redPixel},
          {11, 11, untouched}, {68, 48, untouched}}},
        {"a capsule has half-round ends, not eased corners",
         fill(Shape::capsule(), red),
         {0, 10, 80, 40},
         {{40, 10, redPixel}, {40, 49, redPixel}, {1, 30, redPixel}, {78, 30, redPixel}, {7, 17, redPixel},
          {4, 14, untouched}, {75, 45, untouched}}},
        {"a colour fills exactly its frame",
         colorView(red),
         {10, 10, 60, 40},
         {{10, 10, redPixel}, {69, 49, redPixel}, {9, 10, untouched}, {10, 9, untouched}, {70, 49, untouched},
          {69, 50, untouched}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SurfaceHandle surface = painted(boxTree(c.view, c.frame), 80, 60);
        expectPixels(surface.get(), c.pixels);
    }
}

TEST(Painter, StrokesBordersInsideTheShapesBounds) {
    for (const Shape& shape : {Shape::circle(), Shape::capsule(), Shape::roundedRectangle(12)}) {
        SCOPED_TRACE(static_cast<int>(shape.kind));
        // Every shape here has a straight top edge or its apex at x = 40; the line is 4 points wide.
        const View border = strokeBorder(shape, red, 4);
        const SurfaceHandle surface = painted(boxTree(border, {10, 10, 60, 40}), 80, 60);
        // The frame's top is at y = 10, so an inside line covers rows 10 to 13. A line centred on
        // the outline would cover rows 8 to 11 and fail at both 9 and 13. The clear pixel at (40,
        // 30) shows that the shape is not filled as well.
        expectPixels(surface.get(), {{40, 9, untouched}, {40, 10, redPixel}, {40, 13, redPixel}, {40, 30, untouched}});
    }
}

TEST(Painter, StretchesResourceImagesOverTheirFramePremultiplied) {
    struct Case {
        const char* file;
        Rect frame;
        std::vector<PixelCheck> pixels;
    };
    // Blue at about half opacity: premultiplied, its blue channel equals its alpha instead of
    // being 255.
    const Pixel halfBlue{0, 0, 128, 128};
    // The colours meet halfway across each frame, at x = 30 and x = 14. The checks keep away from
    // the columns beside that seam, where filtering may mix the two.
    const Case cases[] = {
        // Three times as tall as its 2 × 1 pixels would keep: the bottom row is still filled.
        {"red-left-translucent-blue-right.png",
         {10, 10, 40, 30},
         {{10, 10, redPixel}, {14, 39, redPixel}, {46, 10, halfBlue}, {49, 39, halfBlue}, {9, 25, untouched},
          {50, 25, untouched}, {20, 40, untouched}}},
        // Eight image pixels to one: averaged down before it is filtered.
        {"red-left-translucent-blue-right-64x32.png",
         {10, 10, 8, 4},
         {{10, 10, redPixel}, {12, 13, redPixel}, {15, 10, halfBlue}, {17, 13, halfBlue}, {9, 12, untouched},
          {18, 12, untouched}, {14, 14, untouched}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto image = Image::load(std::string(KELDA_TEST_DATA "/data/") + c.file);
        // Fatal, because the image is dereferenced next.
        ASSERT_TRUE(image);
        const View view = resourceImage(c.file, *image).resizable();
        const SurfaceHandle surface = painted(boxTree(view, c.frame), 80, 60);
        expectPixels(surface.get(), c.pixels);
    }
}

/// How much ink each row and column of a surface holds, in pixels of full coverage.
struct Ink {
    std::vector<double> rows;
    std::vector<double> columns;

    // Only alpha is summed, so the ink's colour doesn't matter. A half-covered pixel adds 0.5,
    // which lets the sums measure widths finer than a pixel.
    explicit Ink(cairo_surface_t* surface)
        : rows(cairo_image_surface_get_height(surface)), columns(cairo_image_surface_get_width(surface)) {
        for (std::size_t y = 0; y < rows.size(); ++y) {
            for (std::size_t x = 0; x < columns.size(); ++x) {
                const double coverage = pixelAt(surface, static_cast<int>(x), static_cast<int>(y)).alpha / 255.0;
                rows[y] += coverage;
                columns[x] += coverage;
            }
        }
    }

    /// The middle of the inked span of `counts`, in pixels from its start.
    static double middle(const std::vector<double>& counts) {
        const auto inked = [](double count) { return count > 0; };
        const auto first = std::find_if(counts.begin(), counts.end(), inked);
        const auto last = std::find_if(counts.rbegin(), counts.rend(), inked);
        return (static_cast<double>(first - counts.begin()) + static_cast<double>(counts.rend() - last)) / 2;
    }
};

TEST(Painter, DrawsTheUpArrowCentredWithTheFontsWeight) {
    struct Case {
        FontWeight weight;
        double lineWidth;  // points, at 10 points
    };
    const Case cases[] = {{FontWeight::regular, 0.8}, {FontWeight::bold, 1.3}, {FontWeight::heavy, 1.5}};
    // At one pixel per point these stems would be about a pixel wide. Four pixels per point make
    // the 0.1 point tolerance 0.4 pixels.
    constexpr int scale = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.weight));
        const View arrow = systemImage("arrow.up").font(Font{10, c.weight});
        LayoutBox box = boxTree(arrow, {0, 0, 20, 20});
        // The colour is set on the first child box, not the root; the blue stem pixel checked
        // below depends on it.
        box.children[0].foreground = blue;
        const SurfaceHandle surface = painted(box, 20, 20, scale);
        const Ink ink(surface.get());
        // Below the head only the stem crosses a row.
        EXPECT_NEAR(ink.rows[13 * scale] / scale, c.lineWidth, 0.1);
        EXPECT_NEAR(Ink::middle(ink.rows) / scale, 10, 0.1);
        EXPECT_NEAR(Ink::middle(ink.columns) / scale, 10, 0.1);
        expectPixels(surface.get(), {{10 * scale, 13 * scale, bluePixel}, {10 * scale, 3 * scale, untouched}});
    }
}

TEST(Painter, DrawsNothingForUnknownSymbols) {
    const View symbol = systemImage("no.such.symbol");
    const SurfaceHandle surface = painted(boxTree(symbol, {0, 0, 20, 20}), 20, 20);
    const Ink ink(surface.get());
    // At scale 1 the surface has 20 rows, and each must sum to exactly zero, so even faint ink
    // fails.
    EXPECT_EQ(std::count(ink.rows.begin(), ink.rows.end(), 0.0), 20);
}

TEST(Painter, DrawsTheViewBehindABackgroundButLeavesAContainersToTheHost) {
    struct Case {
        const char* what;
        View view;
        Pixel aroundContent;
    };
    const View content = colorView(red);
    const View behind = colorView(blue);
    const Case cases[] = {
        {"background", content.background(behind), bluePixel},
        {"container background", content.containerBackground(behind), untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutBox box = boxTree(c.view, {20, 20, 20, 20});
        // The second child is the view behind. Its frame reaches 10 points beyond the content on
        // every side, so (12, 12) can show only that view, while (30, 30) lies in both and must be
        // red, with the content on top.
        box.children[1] = boxTree(c.view.children()[1], {10, 10, 40, 40});
        const SurfaceHandle surface = painted(box, 60, 60);
        expectPixels(surface.get(), {{30, 30, redPixel}, {12, 12, c.aroundContent}});
    }
}

TEST(Painter, DrawsTextsInTheirBoxsForeground) {
    const View text = verbatimText("Hg");
    const Color green{0, 0.5, 0, 1};
    // The box holds a pointer to the view, so the view has to outlive the painting.
    const LayoutBox box{.view = &text,
                        .frame = {4, 4, 40, 30},
                        .foreground = green,
                        .text = PlacedText{"Hg", TextRun{Font{20}}}};
    const SurfaceHandle surface = painted(box, 50, 40);
    int inked = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 50; ++x) {
            const Pixel pixel = pixelAt(surface.get(), x, y);
            if (pixel.alpha == 0) continue;
            ++inked;
            // Glyph edges vary in coverage, so the expected green is derived from each pixel's own
            // alpha: at alpha 100 it is 100 * 128 / 255 = 50. The tolerance of 1 allows for
            // rounding. Being fatal, it stops at the first wrong pixel instead of reporting up to
            // 2000.
            ASSERT_TRUE(near(pixel, Pixel{0, pixel.alpha * 128 / 255, 0, pixel.alpha}, 1))
                << x << ", " << y << ": " << pixel;
        }
    }
    // Without this a blank surface would pass, since the loop skips clear pixels.
    EXPECT_GT(inked, 50);
}

TEST(Painter, DrawsRedactedTextsAsOneFaintBarPerLine) {
    // Two lines: a bar for each, the gap between them and the space past the shorter line clear.
    const View text = verbatimText("Wide line here\nShort");
    const Color green{0, 0.5, 0, 1};
    const LayoutBox box{.view = &text,
                        .frame = {0, 0, 200, 60},
                        .foreground = green,
                        .text = PlacedText{"Wide line here\nShort", TextRun{Font{20}}}};
    const SurfaceHandle surface = painted(box, 200, 60, 1, TextStyle::redacted);
    // Row 12 crosses the first line, row 36 the second and row 24 the gap between them. Column 5
    // lies in both lines, column 100 only in the longer one.
    const Pixel bar = pixelAt(surface.get(), 5, 12);
    EXPECT_GT(bar.alpha, 30);
    EXPECT_LT(bar.alpha, 80) << "faint, not the text's full colour";
    // The bar keeps the text's hue: only its opacity drops, and green stays in proportion to
    // alpha.
    EXPECT_TRUE(near(bar, Pixel{0, bar.alpha * 128 / 255, 0, bar.alpha}, 1)) << bar;
    EXPECT_EQ(pixelAt(surface.get(), 5, 36).alpha, bar.alpha) << "the second line has its bar";
    EXPECT_EQ(pixelAt(surface.get(), 5, 24).alpha, 0) << "lines stay apart";
    EXPECT_EQ(pixelAt(surface.get(), 100, 36).alpha, 0) << "the short line's bar ends with it";
    // Shows that the first bar does reach column 100, so the clear pixel there in the second line
    // comes from that line's shorter width.
    EXPECT_GT(pixelAt(surface.get(), 100, 12).alpha, 0);
}

}  // namespace
}  // namespace kelda
