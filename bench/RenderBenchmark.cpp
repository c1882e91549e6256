// The drawing path in-process, with the renderer and its fonts already set up, as a long-lived host
// would draw: building every face's tree, then for one tile (the medium To-dos face from the
// built-in sample, dark) layout, drawing and PNG encoding apart and together.
#include <benchmark/benchmark.h>

#include "model/Store.hpp"
#include "render/CairoHandle.hpp"
#include "render/LayoutEngine.hpp"
#include "render/Painter.hpp"
#include "render/PangoText.hpp"
#include "render/PngEncoder.hpp"
#include "render/TileRenderer.hpp"
#include "render/WidgetTile.hpp"
#include "widgets/KELDAWidgets.hpp"
#include "widgets/TodosView.hpp"

namespace kelda {
namespace {

// The host's starting ink, as the tile renderer uses it.
constexpr Color black{0, 0, 0, 1};

GlanceEntry sampleEntry() {
    const Snapshot& sample = Store::sample();
    return GlanceEntry{Date{*sample.writtenAt}, sample};
}

const Environment mediumDark{WidgetFamily::systemMedium, ColorScheme::dark};

View todosFace() { return TodosView{sampleEntry()}.body(mediumDark); }

// Every face in every family it offers, both schemes; the seal is read from disk each time.
void buildEveryFace(benchmark::State& state) {
    const GlanceEntry entry = sampleEntry();
    const std::vector<GlanceConfiguration> widgets = KELDAWidgets{}.body();
    std::int64_t faces = 0;
    for (auto _ : state) {
        for (const GlanceConfiguration& widget : widgets) {
            for (WidgetFamily family : widget.supportedFamilies) {
                for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
                    benchmark::DoNotOptimize(widget.content(entry, Environment{family, scheme}));
                    ++faces;
                }
            }
        }
    }
    state.SetItemsProcessed(faces);
}
BENCHMARK(buildEveryFace)->Unit(benchmark::kMillisecond);

void layOutTile(benchmark::State& state) {
    const PangoText text;
    const LayoutEngine layout(text);
    const View face = todosFace();
    for (auto _ : state) {
        benchmark::DoNotOptimize(layout.layout(face, widgetTile(mediumDark.family).contentArea(), black));
    }
}
BENCHMARK(layOutTile)->Unit(benchmark::kMillisecond);

void drawTile(benchmark::State& state) {
    const PangoText text;
    const Painter painter(text);
    const WidgetTile tile = widgetTile(mediumDark.family);
    const View face = todosFace();  // the boxes point into it
    const LayoutBox laidOut = LayoutEngine(text).layout(face, tile.contentArea(), black);
    for (auto _ : state) {
        SurfaceHandle surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2 * static_cast<int>(tile.size.width),
                                                         2 * static_cast<int>(tile.size.height)));
        const ContextHandle context(cairo_create(surface.get()));
        cairo_scale(context.get(), 2, 2);
        painter.paint(context.get(), laidOut);
        cairo_surface_flush(surface.get());
        benchmark::DoNotOptimize(surface.get());
    }
}
BENCHMARK(drawTile)->Unit(benchmark::kMillisecond);

void encodeTilePng(benchmark::State& state) {
    const TileRenderer renderer;
    const RenderedTile tile = renderer.render(todosFace(), mediumDark.family, 2);
    for (auto _ : state) benchmark::DoNotOptimize(encodePng(tile.surface.get()));
}
BENCHMARK(encodeTilePng)->Unit(benchmark::kMillisecond);

// One warm tile: layout, drawing and PNG of a face already built.
void renderWarmTile(benchmark::State& state) {
    const TileRenderer renderer;
    const View face = todosFace();
    for (auto _ : state) {
        const RenderedTile tile = renderer.render(face, mediumDark.family, 2);
        benchmark::DoNotOptimize(encodePng(tile.surface.get()));
    }
}
BENCHMARK(renderWarmTile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelda

BENCHMARK_MAIN();
