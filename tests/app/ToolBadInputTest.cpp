#include "app/ToolRun.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/TemporaryContainer.hpp"

namespace kelda {
namespace {

using testing::TemporaryContainer;
using testing::run;

namespace fs = std::filesystem;

/// Arguments the tool must refuse, and what its one line of complaint must say.
struct Refusal {
    std::vector<std::string> arguments;
    std::string says;
};

/// Every entry under `folder`, relative to it, hidden ones (where temporary files would hide) included.
std::set<std::string> entriesUnder(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(entry.path().lexically_relative(folder).string());
    }
    return names;
}

/// Expects a refusal: the exit code, nothing on stdout, and exactly one line on stderr saying `says`.
void expectRefused(const testing::Outcome& outcome, int exitCode, std::string_view says) {
    EXPECT_EQ(outcome.exitCode, exitCode);
    EXPECT_EQ(outcome.out, "");
    EXPECT_THAT(outcome.err, ::testing::StartsWith("kelda-widgets: "));
    EXPECT_THAT(outcome.err, ::testing::HasSubstr(says));
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1);
    EXPECT_TRUE(outcome.err.ends_with('\n'));
}

/// Runs `before` and then the refusal's arguments, with OUTPUT standing for a file in an empty
/// folder, and expects a usage error that leaves that folder empty.
void expectUsageError(const std::vector<std::string>& before, const Refusal& refusal) {
    SCOPED_TRACE(::testing::PrintToString(refusal.arguments));
    const TemporaryContainer output;
    std::vector<std::string> arguments = before;
    arguments.insert(arguments.end(), refusal.arguments.begin(), refusal.arguments.end());
    for (std::string& argument : arguments) {
        if (argument == "OUTPUT") argument = (output.directory() / "tile.png").string();
    }
    expectRefused(run(arguments), 2, refusal.says);
    EXPECT_TRUE(fs::is_empty(output.directory()));
}

TEST(ToolBadInput, RefusesBadUsageWithOneLineAndExitTwo) {
    const Refusal cases[] = {
        {{}, "A subcommand is required"},
        {{"frobnicate"}, "not expected: frobnicate"},
        {{"widgets", "timeline"}, "not expected: timeline"},
        {{"timeline", "--bogus"}, "not expected: --bogus"},
        {{"timeline", "--preview", "--placeholder"}, "--preview excludes --placeholder"},
        {{"--container"}, "--container"},
        {{"inspect", "a.json", "b.json"}, "not expected: b.json"},
        {{"tree"}, "WIDGET is required"},
        {{"render", "todos"}, "--output is required"},
        {{"render", "todos", "-o", ""}, "--output: expected a path, not an empty one"},
        {{"gallery", "-o", ""}, "--output: expected a path, not an empty one"},
        {{"host", "--config", "/nonexistent/host.ini"}, "--config: File does not exist: /nonexistent/host.ini"},
        {{"click", "todos"}, "--at is required"},
        {{"reload", "to\n\x1B[2Jdos"}, R"(no widget 'to\x0A\x1B[2Jdos' (try needs-ok, numbers, todos, next-up or ask))"},
        {{"focus", "clock"}, R"(no widget 'clock' (try needs-ok, numbers, todos, next-up or ask))"},
        {{"focus", "todos", "ask"}, "not expected: ask"},
    };
    for (const Refusal& refusal : cases) expectUsageError({}, refusal);
}

TEST(ToolBadInput, EveryFaceCommandRefusesAFaceItCannotDraw) {
    const Refusal faces[] = {
        {{"frobnicator"}, "no widget 'frobnicator'"},
        {{""}, "no widget ''"},
        {{"kelda.todos"}, "no widget 'kelda.todos'"},
        {{"to\n\x1B[2Jdos"}, R"(no widget 'to\x0A\x1B[2Jdos')"},
        {{"todos", "--family", "large"}, "--family: large not in {small,medium}"},
        {{"todos", "--family", ""}, "--family:  not in {small,medium}"},
        {{"ask", "--family", "medium"}, "ask is not offered in the medium family"},
        {{"todos", "--scheme", "sepia"}, "--scheme: sepia not in {light,dark}"},
        {{"todos", "--preview", "--placeholder"}, "--preview excludes --placeholder"},
    };
    const std::vector<std::string> commands[] = {
        {"tree"},
        {"render", "-o", "OUTPUT"},
        {"click", "--at", "1,1"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.front());
        for (const Refusal& face : faces) expectUsageError(command, face);
    }
}

TEST(ToolBadInput, ClickRefusesAPointOffTheTile) {
    const Refusal cases[] = {
        {{"todos", "--at", "10,"}, "expected X,Y in points, such as 40,120: 10,"},
        {{"todos", "--at", ",10"}, "expected X,Y in points, such as 40,120: ,10"},
        {{"todos", "--at", "x,1"}, "expected X,Y in points, such as 40,120: x,1"},
        {{"todos", "--at", "1,2,3"}, "expected X,Y in points, such as 40,120: 1,2,3"},
        {{"todos", "--at", ""}, "expected X,Y in points, such as 40,120: "},
        {{"todos", "--at", "nan,1"}, "expected X,Y in points, such as 40,120: nan,1"},
        {{"todos", "--at", "1,inf"}, "expected X,Y in points, such as 40,120: 1,inf"},
        {{"todos", "--at", "-inf,1"}, "expected X,Y in points, such as 40,120: -inf,1"},
        {{"todos", "--at", "1e999,1"}, "expected X,Y in points, such as 40,120: 1e999,1"},
        {{"todos", "--at", "1, 2"}, "expected X,Y in points, such as 40,120: 1, 2"},
        {{"todos", "--at", " 1,2"}, "expected X,Y in points, such as 40,120:  1,2"},
        {{"todos", "--at", "0x10,2"}, "expected X,Y in points, such as 40,120: 0x10,2"},
        {{"todos", "--at", "-1,5"}, "--at -1,5 lies outside the 170 x 170 point tile"},
        {{"todos", "--at", "5,-0.5"}, "--at 5,-0.5 lies outside the 170 x 170 point tile"},
        {{"todos", "--at", "170,5"}, "--at 170,5 lies outside the 170 x 170 point tile"},
        {{"todos", "--at", "5,170"}, "--at 5,170 lies outside the 170 x 170 point tile"},
        {{"todos", "--family", "medium", "--at", "364,1"}, "--at 364,1 lies outside the 364 x 170 point tile"},
        {{"todos", "--family", "medium", "--at", "1e6,1"}, "--at 1e6,1 lies outside the 364 x 170 point tile"},
    };
    for (const Refusal& refusal : cases) expectUsageError({"click"}, refusal);
}

TEST(ToolBadInput, NowMustBeSecondsADateCountsWhole) {
    const char* const says = "--now: expected seconds since 1970, a number between -2^53 and 2^53: ";
    for (const char* now : {"soon", "", "nan", "NaN", "inf", "-inf", "1e999", "1e300", "-1e19", "9007199254740994",
                            "1e16", "0x10", " 5", "5 ", "+5", "5s"}) {
        expectUsageError({"timeline"}, {{"--now", now}, says + std::string(now)});
    }
}

TEST(ToolBadInput, AcceptedNowKeepsTheReloadNineHundredSecondsLater) {
    const TemporaryContainer container;
    // Fractions and instants before 1970 are instants a clock can read; the edge is the last
    // instant at which a date still counts whole seconds.
    for (const double now : {-1.0, 1.5, -9007199254740992.0, 9007199254740992.0}) {
        std::ostringstream text;
        text.precision(17);
        text << now;
        SCOPED_TRACE(text.str());
        const testing::Outcome outcome = run({"--now", text.str(), "timeline"});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        const auto timeline = nlohmann::json::parse(outcome.out);
        const double date = timeline["entries"][0]["date"];
        const double reloadAfter = timeline["reload_after"];
        EXPECT_EQ(date, now);
        EXPECT_EQ(reloadAfter - date, 900.0);
    }
}

TEST(ToolBadInput, ScaleMustBeAWholeNumberFromOneToSixteen) {
    for (const char* scale : {"0", "17", "-1", "2.5", "2.0", "x", "", "1e1", "0x2", " 2", "99999999999999999999"}) {
        expectUsageError({"render", "todos", "-o", "OUTPUT"},
                         {{"--scale", scale}, "--scale: expected a whole number from 1 to 16: " + std::string(scale)});
    }
}

/// An output folder holding an empty regular file, an empty folder and a pipe, to aim outputs at.
class Obstacles {
public:
    Obstacles() {
        std::ofstream{file()};
        fs::create_directory(folder());
        ::mkfifo(pipe().c_str(), 0644);
    }

    fs::path file() const { return output_.directory() / "file"; }
    fs::path folder() const { return output_.directory() / "folder"; }
    fs::path pipe() const { return output_.directory() / "pipe"; }
    const fs::path& directory() const { return output_.directory(); }

    /// Expects the obstacles as they were made, and nothing else beside them.
    void expectUntouched() const {
        EXPECT_EQ(entriesUnder(directory()), (std::set<std::string>{"file", "folder", "pipe"}));
        EXPECT_EQ(fs::file_size(file()), 0u);
        EXPECT_TRUE(fs::is_fifo(pipe()));
    }

private:
    TemporaryContainer output_;
};

TEST(ToolBadInput, OutputThatCannotBeWrittenLeavesNothingBehind) {
    const Obstacles obstacles;
    const std::string folder = obstacles.folder().string();
    const std::string file = obstacles.file().string();
    const std::string pipe = obstacles.pipe().string();
    const std::string missing = (obstacles.directory() / "missing" / "tile.png").string();
    const Refusal cases[] = {
        {{"render", "todos", "-o", missing}, missing + ": No such file or directory"},
        {{"render", "todos", "-o", file + "/tile.png"}, file + "/tile.png: Not a directory"},
        {{"render", "todos", "-o", "/proc/tile.png"}, "/proc/tile.png: No such file or directory"},
        {{"render", "todos", "-o", folder}, folder + ": exists and is not a regular file"},
        {{"render", "todos", "-o", folder + "/"}, folder + "/: exists and is not a regular file"},
        {{"render", "todos", "-o", pipe}, pipe + ": exists and is not a regular file"},
        {{"gallery", "-o", file}, file + ": exists and is not a folder"},
        {{"gallery", "-o", pipe}, pipe + ": exists and is not a folder"},
        {{"gallery", "-o", file + "/gallery"}, file + "/gallery: Not a directory"},
        {{"gallery", "-o", "/proc/kelda-gallery"}, "/proc/kelda-gallery: No such file or directory"},
    };
    for (const Refusal& refusal : cases) {
        SCOPED_TRACE(::testing::PrintToString(refusal.arguments));
        expectRefused(run(refusal.arguments), 1, refusal.says);
        obstacles.expectUntouched();
    }
}

/// The first eight bytes of every PNG file.
constexpr std::string_view pngSignature = "\x89PNG\r\n\x1a\n";

std::string firstBytes(const fs::path& path, std::size_t count) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes(count, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

TEST(ToolBadInput, OutputThroughALinkReplacesTheFileAndKeepsTheLink) {
    const TemporaryContainer output;
    const fs::path target = output.directory() / "tile.png";
    const fs::path link = output.directory() / "latest.png";
    std::ofstream(target) << "an older picture";
    fs::create_symlink("tile.png", link);

    const testing::Outcome outcome = run({"render", "todos", "-o", link.string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, link.string() + "\n");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(firstBytes(target, pngSignature.size()), pngSignature);
    EXPECT_EQ(entriesUnder(output.directory()), (std::set<std::string>{"latest.png", "tile.png"}));
}

TEST(ToolBadInput, AGalleryStoppedMidwaySaysHowFarItGot) {
    const TemporaryContainer output;
    const fs::path gallery = output.directory() / "gallery";
    // A folder where the first To-dos picture belongs stops the gallery after the eight pictures
    // of the two widgets before it.
    fs::create_directories(gallery / "todos-small-light.png");

    const testing::Outcome outcome = run({"--container", "/nonexistent", "gallery", "-o", gallery.string()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "kelda-widgets: gallery incomplete, 8 of 19 files written: " +
                               (gallery / "todos-small-light.png").string() + ": exists and is not a regular file\n");

    // What stdout lists is exactly what is there: whole pictures, and no temporary files.
    std::set<std::string> listed = {"todos-small-light.png"};
    std::istringstream lines(outcome.out);
    for (std::string line; std::getline(lines, line);) {
        listed.insert(fs::path(line).filename().string());
        EXPECT_EQ(firstBytes(line, pngSignature.size()), pngSignature) << line;
    }
    EXPECT_EQ(listed.size(), 9u);
    EXPECT_EQ(entriesUnder(gallery), listed);
}

}  // namespace
}  // namespace kelda
