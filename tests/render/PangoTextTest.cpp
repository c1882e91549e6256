#include "render/PangoText.hpp"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/FontSet.hpp"
#include "utility/glib/GlibHandles.hpp"

namespace kelda {
namespace {

constexpr std::string_view sentence = "Review the invoice for the quarterly lab supplies before Friday";

TextRun runOf(Font font, std::optional<double> wrapWidth = {}, std::optional<int> maxLines = {}) {
    return TextRun{.font = font, .wrapWidth = wrapWidth, .maxLines = maxLines};
}

/// The font Pango chose for one run of a laid-out text.
struct RunFont {
    std::string family;
    int weight = 0;
    bool hasMissingGlyphs = false;
};

/// Lays `text` out in `fonts` the way the views describe fonts, and reports each run's font.
std::vector<RunFont> runFonts(const FontSet& fonts, std::string_view text, const Font& font) {
    GObjectPointer<PangoContext> context(pango_font_map_create_context(fonts.fontMap()));
    GObjectPointer<PangoLayout> layout(pango_layout_new(context.get()));
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    pango_layout_set_font_description(layout.get(), fontDescription(font).get());

    std::vector<RunFont> found;
    PangoLayoutIter* runs = pango_layout_get_iter(layout.get());
    do {
        const PangoLayoutRun* run = pango_layout_iter_get_run_readonly(runs);
        if (run == nullptr) continue;  // the end of a line
        PangoFontDescription* description = pango_font_describe(run->item->analysis.font);
        RunFont runFont{pango_font_description_get_family(description), pango_font_description_get_weight(description)};
        pango_font_description_free(description);
        for (int glyph = 0; glyph < run->glyphs->num_glyphs; ++glyph) {
            runFont.hasMissingGlyphs |= (run->glyphs->glyphs[glyph].glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0;
        }
        found.push_back(runFont);
    } while (pango_layout_iter_next_run(runs));
    pango_layout_iter_free(runs);
    return found;
}

/// The opacity of every pixel after drawing one text on a transparent canvas scaled by `scale`.
struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;

    int inked() const { return static_cast<int>(std::count_if(alpha.begin(), alpha.end(), [](auto a) { return a > 0; })); }

    /// Whether every inked pixel lies inside `frame`, given in points.
    bool inkInside(const Rect& frame, double scale) const {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Point point{(x + 0.5) / scale, (y + 0.5) / scale};
                if (alpha[y * width + x] > 0 && !frame.contains(point)) return false;
            }
        }
        return true;
    }
};

Coverage draw(const PangoText& text, const PlacedText& placed, const Rect& frame, double scale) {
    Coverage coverage{.width = static_cast<int>((frame.x * 2 + frame.width) * scale),
                      .height = static_cast<int>((frame.y * 2 + frame.height) * scale)};
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, coverage.width, coverage.height), cairo_surface_destroy);
    cairo_t* context = cairo_create(surface.get());
    cairo_scale(context, scale, scale);
    text.draw(context, placed, frame, Color{0, 0, 0, 1});
    cairo_destroy(context);
    cairo_surface_flush(surface.get());

    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < coverage.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < coverage.width; ++x) coverage.alpha.push_back(static_cast<std::uint8_t>(row[x] >> 24));
    }
    return coverage;
}

TEST(PangoText, WrapsWithinTheWidthBreakingLongWordsBetweenCharacters) {
    const PangoText text;
    struct Case {
        std::string_view text;
        double width;
    };
    constexpr Case cases[] = {
        {sentence, 150},
        {sentence, 80},
        {"Supercalifragilisticexpialidocious", 60},
        {"請求書を送る前に確認する", 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " in " << c.width);
        const TextMeasurement single = text.measure(c.text, runOf(Font{13}));
        const TextMeasurement wrapped = text.measure(c.text, runOf(Font{13}, c.width));
        ASSERT_EQ(single.lineCount, 1);
        ASSERT_GT(single.size.width, c.width);
        EXPECT_GT(wrapped.lineCount, 1);
        EXPECT_LE(wrapped.size.width, c.width);
        EXPECT_NEAR(wrapped.size.height, wrapped.lineCount * single.size.height, 0.5 * single.size.height);
        EXPECT_FALSE(wrapped.truncated);
    }
}

TEST(PangoText, FillsALineWithAWordTooLongForItAndAddsNoHyphen) {
    const PangoText text;
    const double head = text.measure("Supercalifragilistic", runOf(Font{13})).size.width;
    const TextMeasurement wrapped = text.measure("Supercalifragilisticexpialidocious", runOf(Font{13}, head + 0.5));
    EXPECT_EQ(wrapped.lineCount, 2);
    EXPECT_NEAR(wrapped.size.width, head, 0.01);
}

TEST(PangoText, CutsWithAnEllipsisAfterTheMostLinesAcrossParagraphs) {
    const PangoText text;
    const double lineHeight = text.measure("Call", runOf(Font{13})).size.height;
    struct Case {
        std::string_view text;
        std::optional<double> width;
        int maxLines;
        int lines;
        bool truncated;
        std::optional<std::string_view> shown = {};  // where the cut is ours rather than Pango's
    };
    const Case cases[] = {
        {sentence, 100, 1, 1, true},
        {sentence, 100, 2, 2, true},
        {sentence, 1000, 1, 1, false},
        {"Call the lab", 100, 1, 1, false},
        {"Buy milk\nand eggs", 100, 1, 1, true, "Buy milk…"},
        {"Buy milk\nand eggs", 100, 2, 2, false},
        {"Buy milk\nand eggs\nand bread", 100, 2, 2, true, "Buy milk\nand eggs…"},
        {"Buy milk\r\nand eggs", std::nullopt, 1, 1, true, "Buy milk…"},
        {"Buy milk and eggs\nand bread", 60, 2, 2, true},
        {"Buy milk and eggs and bread\nsoon", 60, 2, 2, true},
        {"Call\nBuy milk and eggs and bread", 60, 2, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " in " << c.width.value_or(-1) << ", " << c.maxLines << " lines");
        const TextMeasurement measured = text.measure(c.text, runOf(Font{13}, c.width, c.maxLines));
        EXPECT_EQ(measured.lineCount, c.lines);
        EXPECT_EQ(measured.truncated, c.truncated);
        EXPECT_NEAR(measured.size.height, c.lines * lineHeight, 0.01);
        if (c.width) {
            EXPECT_LE(measured.size.width, *c.width);
        }
        if (c.shown) {
            EXPECT_NEAR(measured.size.width, text.measure(*c.shown, runOf(Font{13})).size.width, 0.01);
        }
    }
}

TEST(PangoText, MeasuresEmptyTextAsOneEmptyLine) {
    const PangoText text;
    const TextMeasurement empty = text.measure("", runOf(Font{13}, 100, 1));
    EXPECT_EQ(empty.size.width, 0);
    EXPECT_EQ(empty.size.height, text.measure("Call", runOf(Font{13})).size.height);
    EXPECT_EQ(empty.lineCount, 1);
    EXPECT_FALSE(empty.truncated);
}

TEST(PangoText, SetsLatinInInterAtTheWeightOfEachFontWeight) {
    const PangoText text;
    const FontSet fonts;
    struct Case {
        FontWeight weight;
        int pangoWeight;
    };
    constexpr Case cases[] = {
        {FontWeight::regular, 400}, {FontWeight::medium, 500}, {FontWeight::semibold, 600},
        {FontWeight::bold, 700},    {FontWeight::heavy, 800},
    };
    double lighterWidth = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pangoWeight);
        const std::vector<RunFont> runs = runFonts(fonts, sentence, Font{13, c.weight});
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].family, "Inter");
        EXPECT_EQ(runs[0].weight, c.pangoWeight);
        // Each weight is its own file, so a heavier one sets the same text wider.
        const double width = text.measure(sentence, runOf(Font{13, c.weight})).size.width;
        EXPECT_GT(width, lighterWidth);
        lighterWidth = width;
    }
}

TEST(PangoText, TrackingAddsItsAmountAfterEachCharacter) {
    const PangoText text;
    constexpr std::string_view word = "Invoices";
    const double plain = text.measure(word, runOf(Font{13})).size.width;
    for (const double tracking : {0.5, 2.0, -0.5}) {
        SCOPED_TRACE(tracking);
        TextRun run = runOf(Font{13});
        run.tracking = tracking;
        const double added = text.measure(word, run).size.width - plain;
        EXPECT_NEAR(added, tracking * static_cast<double>(word.size()), std::abs(tracking));
    }
}

TEST(PangoText, ScalesMetricsWithTheFontSize) {
    const PangoText text;
    for (const std::string_view sample : {sentence, std::string_view("請求書を送る"), std::string_view("🚀")}) {
        SCOPED_TRACE(sample);
        const Size small = text.measure(sample, runOf(Font{10})).size;
        const Size large = text.measure(sample, runOf(Font{20})).size;
        EXPECT_NEAR(large.width, 2 * small.width, 0.002 * large.width);
        EXPECT_NEAR(large.height, 2 * small.height, 0.002 * large.height);
    }
}

TEST(PangoText, DrawsScriptsInterLacksWithFallbackGlyphsInsideTheMeasuredFrame) {
    const PangoText text;
    const FontSet fonts;
    struct Case {
        std::string_view text;
        std::string_view family;
        int characters;
    };
    constexpr Case cases[] = {
        {"請求書を送る", "Droid Sans Fallback", 6},
        {"مراجعة الفاتورة", "Noto Sans Arabic UI", 15},
        {"🚀", "Noto Color Emoji", 1},
        {"שליחת חשבוניות", "Noto Sans Hebrew", 14},
        {"청구서 보내기", "NanumGothic", 7},
        {"बिल भेजें", "Noto Sans Devanagari UI", 9},
        {"ส่งใบแจ้งหนี้", "Noto Sans Thai UI", 13},
        {"ინვოისები", "Noto Sans Georgian", 9},
        {"Ուղարկել", "Noto Sans Armenian", 8},
        {"ደረሰኞች", "Noto Sans Ethiopic", 5},
    };
    constexpr double scale = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (const RunFont& run : runFonts(fonts, c.text, Font{20})) {
            EXPECT_EQ(run.family, c.family);
            EXPECT_FALSE(run.hasMissingGlyphs);
        }

        // Wider than the text, so right-to-left lines start away from the frame's left edge.
        const TextRun run = runOf(Font{20}, 200);
        const TextMeasurement measured = text.measure(c.text, run);
        EXPECT_GT(measured.size.width, 0);
        EXPECT_LT(measured.size.width, c.characters * 20 * 1.5);
        const Rect frame{10, 10, measured.size.width, measured.size.height};
        const Coverage drawn = draw(text, PlacedText{std::string(c.text), run}, frame, scale);
        EXPECT_GT(drawn.inked(), 100);
        EXPECT_TRUE(drawn.inkInside(Rect{frame.x - 1, frame.y - 1, frame.width + 2, frame.height + 2}, scale));

        // A code point no font has draws Pango's box; the fallback glyphs must look otherwise.
        std::string boxes;
        for (int character = 0; character < c.characters; ++character) boxes += "\U0010FFFD";
        const Coverage box = draw(text, PlacedText{boxes, run}, frame, scale);
        int differing = 0;
        for (std::size_t pixel = 0; pixel < drawn.alpha.size(); ++pixel) {
            differing += std::abs(drawn.alpha[pixel] - box.alpha[pixel]) > 64;
        }
        EXPECT_GT(differing, drawn.inked() / 4);
    }
}

TEST(FontSet, StillSetsTextWhenFontFilesAreMissing) {
    constexpr std::string_view interOnly[] = {"/usr/share/fonts/opentype/inter/Inter-Regular.otf", "/nonexistent/font.otf"};
    constexpr std::string_view none[] = {"/nonexistent/font.otf"};
    EXPECT_EQ(runFonts(FontSet(interOnly), "Call the lab", Font{13}).at(0).family, "Inter");
    const std::vector<RunFont> machine = runFonts(FontSet(none), "Call the lab", Font{13});
    ASSERT_FALSE(machine.empty());
    EXPECT_FALSE(machine[0].hasMissingGlyphs);
}

TEST(FontSet, ReadsTheFontsOnceInAProcessPinnedToThem) {
    constexpr std::string_view interOnly[] = {"/usr/share/fonts/opentype/inter/Inter-Regular.otf"};
    pinFontsForTheWholeProcess();
    FcConfig* pinned = FcConfigGetCurrent();
    const FontSet same;
    EXPECT_EQ(pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(same.fontMap())), pinned);
    // Other files get a configuration of their own.
    const FontSet other(interOnly);
    EXPECT_NE(pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(other.fontMap())), pinned);
    EXPECT_EQ(runFonts(other, "Call the lab", Font{13}).at(0).family, "Inter");
}

}  // namespace
}  // namespace kelda
