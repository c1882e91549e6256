#include "app/ToolRun.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kelda/BuildSettings.hpp"
#include "model/Store.hpp"
#include "render/TileRenderer.hpp"
#include "support/TemporaryContainer.hpp"
#include "widgets/NextUpView.hpp"

namespace kelda {
namespace {

using ::testing::HasSubstr;
using testing::Outcome;
using testing::TemporaryContainer;
using testing::run;

std::string fixture(const char* name) { return std::string(KELDA_TEST_DATA) + "/data/" + name; }

TEST(Tool, HelpIsOnEveryCommand) {
    const std::vector<std::vector<std::string>> cases = {{"--help"}, {"widgets", "--help"}, {"inspect", "--help"},
                                                         {"timeline", "--help"}, {"tree", "--help"},
                                                         {"host", "--help"},     {"reload", "--help"},
                                                         {"edit", "--help"},     {"focus", "--help"}};
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.front());
        const Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_THAT(outcome.out, HasSubstr("Usage"));
    }
    EXPECT_THAT(run({"timeline", "--help"}).out, HasSubstr("--placeholder"));
}

TEST(Tool, InspectNamesWhereADocumentWasRejected) {
    const Outcome outcome = run({"inspect", fixture("reject-null-todo.json")});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_THAT(outcome.err, HasSubstr("$.glance.todos.items[2]: expected an object, found null"));
}

TEST(Tool, InspectPrintsSnakeCaseKeysInFieldOrder) {
    const Outcome outcome = run({"inspect", fixture("accept-todos.json")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const auto json = nlohmann::ordered_json::parse(outcome.out);
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"written_at", "signed_in", "glance"}));
    std::vector<std::string> glanceKeys;
    for (const auto& item : json["glance"].items()) glanceKeys.push_back(item.key());
    EXPECT_EQ(glanceKeys, (std::vector<std::string>{"role", "todos", "next_up"}));
    EXPECT_EQ(json["glance"]["todos"]["items"][0].dump(), R"({"title":"Call the lab","href":"/todos"})");
    EXPECT_EQ(json["glance"]["next_up"]["event"]["join_url"], "https://meet.example/abc");
    EXPECT_EQ(json["written_at"], 1765000000.0);
}

TEST(Tool, InspectReportsWhatIsMissing) {
    const TemporaryContainer container;
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"inspect", "/nonexistent/glance.json"}, "no such file"},
        {{"inspect", container.directory().string()}, "not a regular file"},
        {{"--container", "/nonexistent", "inspect"}, "no shared container"},
        {{"--container", container.directory().string(), "inspect"}, "no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_THAT(outcome.err, HasSubstr(c.says));
    }
}

TEST(Tool, InspectSampleWritesADayTheWidgetsReadBack) {
    const Outcome sample = run({"--now", "1765003600", "inspect", "--sample"});
    ASSERT_EQ(sample.exitCode, 0) << sample.err;
    const TemporaryContainer container;
    container.writeSnapshot(sample.out);
    const Outcome read = run({"--container", container.directory().string(), "inspect"});
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, sample.out);
    EXPECT_EQ(nlohmann::json::parse(read.out)["written_at"], 1765003600.0);
}

TEST(Tool, TimelineAsksTheProviderWithTheFixedClock) {
    const TemporaryContainer container;
    const std::string folder = container.directory().string();

    const auto timeline = nlohmann::json::parse(run({"--container", folder, "--now", "1000.5", "timeline"}).out);
    EXPECT_EQ(timeline["entries"].size(), 1u);
    EXPECT_EQ(timeline["entries"][0]["date"], 1000.5);
    EXPECT_TRUE(timeline["entries"][0]["snapshot"].is_null());
    EXPECT_EQ(timeline["reload_after"], 1900.5);

    const auto preview = nlohmann::json::parse(run({"timeline", "--preview", "--now", "1000", "--container", folder}).out);
    EXPECT_EQ(preview["entries"][0]["snapshot"]["glance"]["workspace"]["name"], "Your practice");
    EXPECT_FALSE(preview.contains("reload_after"));

    container.writeSnapshot(R"({"signed_in": false, "glance": {}})");
    const auto placeholder = nlohmann::json::parse(run({"--container", folder, "timeline", "--placeholder"}).out);
    EXPECT_EQ(placeholder["entries"][0]["snapshot"]["signed_in"], true);
}

TEST(Tool, WidgetsListsTheBundleInOrder) {
    const Outcome outcome = run({"widgets"});
    ASSERT_EQ(outcome.exitCode, 0);
    const auto list = nlohmann::json::parse(outcome.out);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[1]["display_name"], "Today\u2019s numbers");
    EXPECT_EQ(list[4]["families"], nlohmann::json::array({"small"}));
    EXPECT_EQ(list[0]["families"], nlohmann::json::array({"small", "medium"}));
}

TEST(Tool, TreePrintsTheFaceTheHostWouldDraw) {
    const TemporaryContainer container;
    container.writeSnapshot(R"({"signed_in": true, "written_at": 1000, "glance": {"todos": {"count": 1,
        "items": [{"title": "Call the lab", "time": "10:30", "href": "/todos/1"}]}}})");
    const std::string folder = container.directory().string();

    const Outcome medium = run({"--container", folder, "--now", "2000", "tree", "todos", "--family", "medium", "--scheme", "dark"});
    ASSERT_EQ(medium.exitCode, 0) << medium.err;
    EXPECT_THAT(medium.out, HasSubstr(R"("widget_url": "kelda:///todos")"));
    EXPECT_THAT(medium.out, HasSubstr(R"("url": "kelda:///todos/1")"));
    EXPECT_THAT(medium.out, HasSubstr(R"("text": "10:30 AM")"));
    EXPECT_THAT(medium.out, HasSubstr(R"("color": "#141210")"));

    // A full kind works as well as its suffix; the gallery entry falls back to the sample.
    EXPECT_THAT(run({"--container", folder + "/missing", "tree", std::string(hostBundleIdentifier) + ".todos", "--preview"}).out,
                HasSubstr("Call the lab about the invoice"));
    EXPECT_THAT(run({"--container", folder + "/missing", "tree", "needs-ok"}).out, HasSubstr("Open KELDA to sign in"));
}

/// The PNG's size in pixels, read from its header.
std::pair<int, int> pngSize(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char header[24] = {};
    file.read(reinterpret_cast<char*>(header), sizeof header);
    const auto read32 = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
    return {read32(16), read32(20)};
}

TEST(Tool, RenderWritesAPictureOfTheTile) {
    const TemporaryContainer output;
    const struct {
        std::vector<std::string> options;
        std::pair<int, int> pixels;
    } cases[] = {
        {{"todos"}, {340, 340}},
        {{"todos", "--family", "medium"}, {728, 340}},
        {{"ask", "--scale", "3", "--scheme", "dark"}, {510, 510}},
        {{"numbers", "--scale", "1", "--family", "medium", "--placeholder"}, {364, 170}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.front());
        const auto path = output.directory() / "tile.png";
        std::vector<std::string> arguments = {"render", "-o", path.string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const Outcome outcome = run(arguments);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(pngSize(path), c.pixels);
    }
}

TEST(Tool, GalleryDrawsEveryWidgetFamilyAndScheme) {
    const TemporaryContainer output;
    const auto folder = output.directory() / "gallery";
    const Outcome outcome = run({"--container", "/nonexistent", "gallery", "-o", folder.string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    std::vector<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(folder)) names.push_back(file.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names.size(), 19u);  // four data widgets in two families and two schemes, the Ask widget in two, the sheet
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), "gallery.png"));
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), "ask-small-dark.png"));
    EXPECT_FALSE(std::binary_search(names.begin(), names.end(), "ask-medium-dark.png"));
    EXPECT_EQ(pngSize(folder / "todos-medium-light.png"), (std::pair{728, 340}));
}

TEST(Tool, ClickOpensTheLinkUnderThePoint) {
    const TemporaryContainer container;
    container.writeSnapshot(R"({"signed_in": true, "glance": {
        "todos": {"count": 1, "items": [{"title": "Call the lab", "href": "/todos/7"}]},
        "next_up": {"connected": true, "event": {"title": "Sync", "time": "9:00 AM",
                                                  "join_url": "https://meet.example/abc"}}}})");
    const std::string folder = container.directory().string();
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string url;
    } cases[] = {
        // The first row sits just under the header, at the top of the content area.
        {{"todos", "--family", "medium", "--at", "120,45"}, 0, "kelda:///todos/7\n"},
        {{"todos", "--family", "medium", "--at", "120,150"}, 0, "kelda:///todos\n"},
        {{"todos", "--at", "2,2"}, 0, "kelda:///todos\n"},
        {{"ask", "--at", "85,85"}, 0, "kelda://ask\n"},
        {{"todos", "--at", "171,10"}, 2, ""},
        {{"todos", "--at", "ten,10"}, 2, ""},
        {{"todos", "--at", "10"}, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        std::vector<std::string> arguments = {"--container", folder, "click"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        EXPECT_EQ(outcome.out, c.url);
    }
}

/// The frame of the first link box in a laid-out tree.
std::optional<Rect> firstLinkFrame(const LayoutBox& box) {
    if (box.view && box.view->as<node::Link>()) return box.frame;
    for (const LayoutBox& child : box.children) {
        if (auto frame = firstLinkFrame(child)) return frame;
    }
    return std::nullopt;
}

TEST(Tool, ClickOnTheJoinButtonOpensTheMeeting) {
    const TemporaryContainer container;
    container.writeSnapshot(R"({"signed_in": true, "glance": {"next_up": {"event": {"title": "Sync",
        "time": "9:00 AM", "join_url": "https://meet.example/abc"}}}})");
    const Environment medium{WidgetFamily::systemMedium, ColorScheme::light};
    const GlanceEntry entry{Date{0}, Store::load()};
    const RenderedTile tile = TileRenderer().render(NextUpView{entry}.body(medium), medium.family, 1);
    const auto join = firstLinkFrame(tile.content);
    ASSERT_TRUE(join);
    const std::string at = std::to_string(join->x + join->width / 2) + "," + std::to_string(join->y + join->height / 2);

    const Outcome outcome = run({"--container", container.directory().string(), "click", "next-up", "--family",
                                 "medium", "--at", at});
    EXPECT_EQ(outcome.out, "https://meet.example/abc\n");
    // Beside the button, the widget URL: the calendar is not marked connected, so its settings.
    EXPECT_EQ(run({"--container", container.directory().string(), "click", "next-up", "--family", "medium", "--at",
                   "300,20"})
                  .out,
              "kelda:///settings?tab=integrations\n");
}

}  // namespace
}  // namespace kelda
