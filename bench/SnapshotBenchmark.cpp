// Decoding and timeline benchmarks. Each goal is a ratio against a reference measured in the same
// run: a whole timeline against a bare open/read/close of the same file, and decoding a large
// snapshot into records against simdjson's own parse of the same bytes. Besides, the host's load of
// an 84 MB file, as it reads one now (decoded as read) and read whole first.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <simdjson.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "model/SnapshotDecoder.hpp"
#include "model/Store.hpp"
#include "timeline/GlanceProvider.hpp"
#include "widgets/ListLimits.hpp"

namespace kelda {
namespace {

std::string readText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

const std::string& sampleDocument() {
    static const std::string document = readText(KELDA_BENCH_DATA "/sample-glance.json");
    return document;
}

/// A snapshot of about 10 MB: long to-do and approval lists, as a heavy user's file could hold.
const std::string& largeDocument() {
    static const std::string document = [] {
        std::string text = R"({"version":1,"written_at":1765000000.25,"signed_in":true,"glance":{"role":"owner",)";
        text += R"("todos":{"count":60000,"overdue":3,"items":[)";
        for (int index = 0; index < 60'000; ++index) {
            if (index > 0) text += ',';
            text += R"({"title":"Call the lab about invoice )" + std::to_string(index) +
                    R"(","time":"10:30","overdue":false,"href":"/todos/)" + std::to_string(index) + "\"}";
        }
        text += R"(]},"needs_ok":{"count":30000,"items":[)";
        for (int index = 0; index < 30'000; ++index) {
            if (index > 0) text += ',';
            text += R"({"title":"Post the Tuesday reel number )" + std::to_string(index) +
                    R"(","detail":"Instagram \u00b7 Castor drafted this","agent":{"name":"Castor","color":"#8B5CF6"},"href":"/home"})";
        }
        text += "]}}}";
        return text;
    }();
    return document;
}

/// A container folder holding the sample document, shared by the file benchmarks.
const std::filesystem::path& sampleContainer() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelda-bench-XXXXXX").string();
        std::filesystem::path directory = ::mkdtemp(pattern.data());
        std::ofstream(directory / "glance.json", std::ios::binary) << sampleDocument();
        ::setenv("KELDA_CONTAINER", directory.c_str(), 1);
        return directory;
    }();
    return folder;
}

void decodeSample(benchmark::State& state) {
    const std::string& document = sampleDocument();
    for (auto _ : state) benchmark::DoNotOptimize(decodeSnapshotOrNothing(document));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}
BENCHMARK(decodeSample);

void openReadClose(benchmark::State& state) {
    const std::string path = (sampleContainer() / "glance.json").string();
    char buffer[4096];
    for (auto _ : state) {
        const int file = ::open(path.c_str(), O_RDONLY);
        benchmark::DoNotOptimize(::read(file, buffer, sizeof buffer));
        ::close(file);
    }
}
BENCHMARK(openReadClose);

void getTimeline(benchmark::State& state) {
    sampleContainer();
    const GlanceProvider provider;
    for (auto _ : state) {
        provider.getTimeline({}, [](Timeline<GlanceEntry> timeline) { benchmark::DoNotOptimize(timeline); });
    }
}
BENCHMARK(getTimeline);

/// A file `write` fills, in a temporary folder of its own that goes with it.
struct TemporaryFile {
    std::filesystem::path path;
    explicit TemporaryFile(const std::function<void(std::ostream&)>& write) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelda-bench-XXXXXX").string();
        path = std::filesystem::path(::mkdtemp(pattern.data())) / "glance.json";
        std::ofstream out(path, std::ios::binary);
        write(out);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() { std::filesystem::remove_all(path.parent_path()); }
};

/// The host's largest file in the desktop benchmarks: 800 000 to-dos, about 84 MB, removed when the
/// benchmarks end.
const std::filesystem::path& hugeFile() {
    static const TemporaryFile file([](std::ostream& out) {
        out << R"({"version":1,"written_at":1765000000.25,"signed_in":true,"glance":{"todos":{"count":800000,"items":[)";
        for (int index = 0; index < 800'000; ++index) {
            out << (index > 0 ? "," : "") << R"({"title":"Call the lab about the invoice number )" << index
                << R"(","time":"10:30","overdue":)" << (index % 7 == 0 ? "true" : "false") << R"(,"href":"/todos/)"
                << index << "\"}";
        }
        out << "]}}}";
    });
    return file.path;
}

void loadHugeFile(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(loadSnapshotFile(hugeFile(), itemsAnyFaceShows));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(hugeFile())));
}
// Timed by the clock on the wall: the file is parsed on a thread of its own.
BENCHMARK(loadHugeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void loadHugeFileReadWhole(benchmark::State& state) {
    for (auto _ : state) {
        const auto bytes = readSnapshotFile(hugeFile());
        benchmark::DoNotOptimize(decodeSnapshot(*bytes, bytes->capacity() - bytes->size(), itemsAnyFaceShows));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(hugeFile())));
}
BENCHMARK(loadHugeFileReadWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

void decodeLarge(benchmark::State& state) {
    simdjson::padded_string document(largeDocument());
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeSnapshotOrNothing(std::string_view(document.data(), document.size()),
                                                         simdjson::SIMDJSON_PADDING));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}
BENCHMARK(decodeLarge)->Unit(benchmark::kMillisecond);

void simdjsonParseLarge(benchmark::State& state) {
    simdjson::padded_string document(largeDocument());
    simdjson::dom::parser parser;
    for (auto _ : state) benchmark::DoNotOptimize(parser.parse(document).error());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}
BENCHMARK(simdjsonParseLarge)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelda

BENCHMARK_MAIN();
