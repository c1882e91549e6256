// One warm tile — layout, drawing and PNG encoding of the medium To-dos face from the built-in
// sample — with the renderer and its fonts already set up, as a long-lived host would draw.
#include <benchmark/benchmark.h>

#include "model/Store.hpp"
#include "render/PngEncoder.hpp"
#include "render/TileRenderer.hpp"
#include "widgets/TodosView.hpp"

namespace kelda {
namespace {

void renderWarmTile(benchmark::State& state) {
    const TileRenderer renderer;
    const Snapshot& sample = Store::sample();
    const GlanceEntry entry{Date{*sample.writtenAt}, sample};
    const Environment medium{WidgetFamily::systemMedium, ColorScheme::dark};
    for (auto _ : state) {
        const RenderedTile tile = renderer.render(TodosView{entry}.body(medium), medium.family, 2);
        benchmark::DoNotOptimize(encodePng(tile.surface.get()));
    }
}
BENCHMARK(renderWarmTile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelda

BENCHMARK_MAIN();
