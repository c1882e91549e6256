// Drawing the small Next-up face with a huge meeting title, as a snapshot of any length may hold:
// each title is new to the renderer every time, so nothing is served from its cache. A face shows
// only a title's first lines, and drawing it should cost about what they cost.
#include <benchmark/benchmark.h>

#include <string>

#include "model/Store.hpp"
#include "render/TileRenderer.hpp"
#include "widgets/NextUpView.hpp"

namespace kelda {
namespace {

const Environment smallLight{WidgetFamily::systemSmall, ColorScheme::light};

std::string repeated(std::string_view piece, std::size_t length) {
    std::string text;
    while (text.size() < length) text += piece;
    return text;
}

/// The small Next-up face of the built-in sample with the meeting titled `title`.
View faceTitled(std::string title) {
    Snapshot snapshot = Store::sample();
    Glance::Event event = snapshot.glance->nextUp->event.value_or(Glance::Event{});
    event.title = std::move(title);
    snapshot.glance->nextUp->event = std::move(event);
    return NextUpView{GlanceEntry{Date{*snapshot.writtenAt}, snapshot}}.body(smallLight);
}

void drawTitled(benchmark::State& state, const std::string& title) {
    const TileRenderer renderer;
    std::string changing = title;
    for (auto _ : state) {
        // A different first character each time keeps the renderer's layout cache cold.
        changing.front() = static_cast<char>('a' + state.iterations() % 26);
        const View face = faceTitled(changing);
        benchmark::DoNotOptimize(renderer.render(face, smallLight.family, 2));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * title.size()));
}

BENCHMARK_CAPTURE(drawTitled, ordinary, std::string("Standup with the lab"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawTitled, oneLineOf1MB, repeated("Standup with the lab ", 1'000'000))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawTitled, shortLinesOf100KB, repeated("a\n", 100'000))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawTitled, newlinesOf100KB, std::string(100'000, '\n'))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawTitled, tabsOf100KB, std::string(100'000, '\t'))->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelda

BENCHMARK_MAIN();
