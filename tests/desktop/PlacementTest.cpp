/*
 * Checks how the host's settings file is read and where its placements put their windows. Fixtures
 * and files written for a single case go through readHostSettings, which gives either the settings
 * with a list of unknown keys or an error whose message names the path and, for a fault in the
 * text, the line. Most expectations are about that message, because it is what a person has to
 * find the mistake with. The remaining tests cover the default path, the arithmetic from anchor to
 * window origin and the default layout. Widgets are compared by address, so everything is read
 * against the one vector that bundle() keeps.
 */
#include "desktop/placement/Placement.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/support/FileChanges.hpp"
#include "kelda/BuildSettings.hpp"
#include "render/WidgetTile.hpp"
#include "support/ScopedEnvironment.hpp"

namespace kelda {

// GoogleTest finds this overload through the namespace of its argument, so it has to stand in
// `kelda` itself. A placement without a widget can be printed too, and one without monitors is
// shown as on the primary one.
void PrintTo(const Placement& placement, std::ostream* out) {
    *out << "[" << placement.group << "] " << (placement.widget ? placement.widget->kind : "no widget") << " "
         << familyName(placement.family) << " anchor " << static_cast<int>(placement.anchor) << " at "
         << placement.x << ", " << placement.y << " monitor "
         << (placement.monitors.empty() ? "primary" : monitorNamesText(placement.monitors));
}

// PrintToString prints the list element by element, each through the overload for Placement.
void PrintTo(const HostSettings& settings, std::ostream* out) {
    *out << "scheme " << static_cast<int>(settings.scheme) << ", " << ::testing::PrintToString(settings.placements);
}

// Shows the message in a failed expectation instead of the object's bytes.
void PrintTo(const HostSettingsError& error, std::ostream* out) { *out << error.message; }

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Only read from; a test that needs a file of its own writes it into a ScratchFolder.
const std::filesystem::path dataFolder = std::filesystem::path(KELDA_TEST_DATA) / "data";

/// The bundle, kept for the whole run: placements point into it.
const std::vector<GlanceConfiguration>& bundle() {
    // One vector for all calls, built on the first. The default layout's test compares addresses
    // of its elements, which a second vector would not share.
    static const std::vector<GlanceConfiguration> widgets = KELDAWidgets{}.body();
    return widgets;
}

// Gives the same pointer that a placement read from a file holds for this kind, so comparing the
// two compares identity.
const GlanceConfiguration* widget(std::string_view suffix) { return findWidget(bundle(), suffix); }

/// A fresh folder for files the fixtures cannot hold, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp writes the name it chose over the six X's at the end, so it needs a buffer of
        // its own that it may change, not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "kelda-placement-XXXXXX").string();
        directory_ = ::mkdtemp(pattern.data());
    }
    // Two objects with the same folder would both remove it, the first while the other still uses
    // it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        // With an error code remove_all reports a failure there instead of throwing, which would
        // end the program from within a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }

    const std::filesystem::path& directory() const { return directory_; }

    // Every call writes the same "host.ini", so a path from an earlier call leads to the newest
    // content. Each case has to read its file before the next one is written.
    std::filesystem::path write(std::string_view content) const {
        const std::filesystem::path path = directory_ / "host.ini";
        testing::writeText(path, content);
        return path;
    }

private:
    std::filesystem::path directory_;
};

// The text for a file read without fault does not start with a path, so a file accepted by mistake
// fails the comparisons of messages below and says why.
std::string messageOf(const std::variant<HostSettingsRead, HostSettingsError>& result) {
    const auto* error = std::get_if<HostSettingsError>(&result);
    return error ? error->message : "(read without fault)";
}

// The start of a fixture's name is its expected outcome, so a new .ini file in the folder is
// tested without a change here.
TEST(HostSettingsFile, FixtureOutcomeFollowsItsName) {
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder)) {
        if (entry.path().extension() != ".ini") continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const bool accept = name.starts_with("accept-");
        // A fixture whose name promises neither outcome stops the test instead of passing
        // unnoticed.
        ASSERT_TRUE(accept || name.starts_with("reject-"));
        const auto result = readHostSettings(entry.path(), bundle());
        EXPECT_EQ(std::holds_alternative<HostSettingsRead>(result), accept);
        if (!accept) {
            const std::string message = messageOf(result);
            // The line number counts from 1, so the pattern refuses a 0.
            EXPECT_THAT(message, ::testing::ContainsRegex("^" + entry.path().string() + ":[1-9][0-9]*: "));
            // One line that quotes at most 200 characters of the file, none of them a control character.
            EXPECT_LT(message.size(), entry.path().string().size() + 400) << message;
            // Taken as unsigned bytes, since the "…" of a cut value is made of bytes above 0x7f.
            // As signed characters they would be negative, and so count as below 0x20.
            EXPECT_TRUE(std::ranges::none_of(message, [](unsigned char byte) { return byte < 0x20 || byte == 0x7f; }))
                << message;
        }
    }
}

// Every fixture here has a fault, and the test pins down both its place and its wording.
TEST(HostSettingsFile, FaultNamesLineGroupKeyAndWhatIsWrong) {
    // `where` must follow the path directly, while `what` may stand anywhere in the message and so
    // can be just its telling part.
    struct Case {
        std::string_view fixture;
        /// Where the fault is: the line, then the group and key.
        std::string where;
        std::string what;
    };
    // Coordinates go up to 32767, so 32768 is the first one refused. Values and group names longer
    // than 200 characters are cut there and end in "…". Control bytes appear as escapes such as
    // \x01, and a line break as \n, which keeps the message on one line. A fault in a line that
    // cannot be read as a key has only its number, without group or key.
    const Case cases[] = {
        {"reject-unknown-kind.ini", "2: [clock] kind: ", "no widget 'clock' (try needs-ok, numbers, todos, next-up or ask)"},
        {"reject-missing-kind.ini", "1: [todos] kind: ", "missing"},
        {"reject-family-not-offered.ini", "3: [ask] family: ", "ask widget is not offered in the medium family (try small)"},
        {"reject-unknown-family.ini", "3: [todos] family: ", "expected small or medium, not 'large'"},
        {"reject-unknown-anchor.ini", "3: [todos] anchor: ",
         "expected top-left, top-right, bottom-left or bottom-right, not 'centre'"},
        {"reject-x-not-a-number.ini", "3: [todos] x: ", "expected a number of points, not 'ten'"},
        {"reject-x-infinite.ini", "3: [todos] x: ", "not 'inf'"},
        {"reject-y-negative.ini", "3: [todos] y: ", "expected 0 to 32767 points, not '-4'"},
        {"reject-x-beyond-any-screen.ini", "4: [todos] x: ", "expected 0 to 32767 points, not '1e30'"},
        {"reject-y-past-the-coordinate-range.ini", "3: [todos] y: ", "not '32768'"},
        {"reject-monitor-beyond-an-integer.ini", "3: [todos] monitor: ", "not '99999999999'"},
        {"reject-control-bytes-escaped.ini", "2: [todos] kind: ", R"(no widget 'to\x01\x1B[2Jdos')"},
        {"reject-long-value-cut.ini", "2: [todos] kind: ", "no widget '" + std::string(200, 'A') + "…'"},
        {"reject-long-group-cut.ini", "2: [" + std::string(200, 'G') + "…] kind: ", "no widget 'clock'"},
        {"reject-control-bytes-in-a-line-escaped.ini", "3: ", R"(\x01\x02\x1B[2JBBB)"},
        {"reject-key-before-group.ini", "1: ", "does not start with a group"},
        {"reject-y-with-unit.ini", "3: [todos] y: ", "not '12pt'"},
        {"reject-monitor-negative.ini", "3: [todos] monitor: ",
         "expected a monitor's index (0 or more), its connector's name such as HDMI-A-1, or its make and model, "
         "or several of them separated by commas, the first present winning, not '-1'"},
        {"reject-monitor-empty-in-a-list.ini", "3: [todos] monitor: ", "not 'HDMI-A-1,,DP-2'"},
        {"reject-monitor-fraction.ini", "3: [todos] monitor: ", "not '1.5'"},
        {"reject-unknown-scheme.ini", "2: [host] scheme: ", "expected auto, light or dark, not 'sepia'"},
        {"reject-first-fault-wins.ini", "3: [numbers] x: ", "not '-1'"},
        {"reject-escaped-value-stays-one-line.ini", "2: [todos] kind: ", R"(no widget 'to\ndos')"},
        {"reject-not-utf8.ini", "3: ", "not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::filesystem::path path = dataFolder / c.fixture;
        const std::string message = messageOf(readHostSettings(path, bundle()));
        EXPECT_THAT(message, StartsWith(path.string() + ":" + std::string(c.where)));
        EXPECT_THAT(message, HasSubstr(c.what));
    }
}

// When a key or group occurs more than once, the line named has to be the one whose value was
// used, or the person would correct a line without effect.
TEST(HostSettingsFile, FaultNamesTheLineThatCounts) {
    struct Case {
        const char* what;
        std::string file;
        /// What the message says after the file's name.
        std::string says;
    };
    const Case cases[] = {
        {"after a comment", "# mine\n[todos]\nkind=todo\n", ":3: [todos] kind: no widget 'todo'"},
        {"the last of a key written twice", "[a]\nx=1\nkind=todos\nx=ten\n", ":4: [a] x: expected a number"},
        {"a group written in two places", "[a]\nkind=todos\n\n[b]\nkind=ask\n[a]\nfamily=large\n",
         ":7: [a] family: expected small or medium, not 'large'"},
        {"a group's own fault, at its first header", "[b]\nkind=ask\n[a]\nx=1\n[a]\ny=2\n",
         ":3: [a] kind: missing"},
        {"indented, with Windows line ends", "  [a]\r\n\tkind = todo\r\n", ":2: [a] kind: no widget 'todo'"},
        {"a line GLib cannot read", "[a]\nkind=todos\n\n# note\nnot a line\n[b]\n", ":5: Key file contains line"},
        // Read as GLib reads one in a first group, so that no edit that leaves this group first unreads the file.
        {"an encoding other than UTF-8 in a later group", "[a]\nkind=todos\n[b]\nkind=ask\nEncoding=latin1\n",
         ":5: [b] Encoding: unsupported encoding 'latin1' (try UTF-8)"},
        {"bytes that are not UTF-8 below a comment with some", "# caf\xe9\n[a]\nkind=todos\nnote=caf\xe9\n",
         ":4: not UTF-8 text"},
    };
    const ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path path = folder.write(c.file);
        EXPECT_THAT(messageOf(readHostSettings(path, bundle())), StartsWith(path.string() + c.says));
    }
}

// An unknown key does not make the file unreadable: the settings are given, with one message for
// each such key beside them.
TEST(HostSettingsFile, UnknownKeysAreNamedOnceEachWithTheKeysTheGroupTakes) {
    const std::string placementKeys = " (try kind, family, anchor, x, y or monitor)";
    struct Case {
        const char* what;
        std::string file;
        /// The messages after the file's name.
        std::vector<std::string> says;
    };
    // A key written twice gives one message, for its last line: 4 in the second case. Messages
    // come in the order of the file, so "b" before "a" in the fourth. The key of 300 letters is
    // cut to 200, as values are in faults.
    const Case cases[] = {
        {"a misspelt key", "[todos]\nkind=todos\nfamly=medium\n",
         {":3: [todos] famly: unknown key, ignored" + placementKeys}},
        {"written twice, at the last", "[todos]\nfamly=medium\nkind=todos\nfamly=small\n",
         {":4: [todos] famly: unknown key, ignored" + placementKeys}},
        {"in the host's group", "[host]\nschme=dark\n[todos]\nkind=todos\n",
         {":2: [host] schme: unknown key, ignored (try scheme)"}},
        {"in two groups, in the file's order", "[b]\nkind=ask\nnote=2\n[a]\nnote=1\nkind=todos\n",
         {":3: [b] note: unknown key, ignored" + placementKeys, ":5: [a] note: unknown key, ignored" + placementKeys}},
        {"a long key, cut", "[a]\nkind=todos\n" + std::string(300, 'k') + "=1\n",
         {":3: [a] " + std::string(200, 'k') + "…: unknown key, ignored" + placementKeys}},
        {"a comment that reads like a key", "# famly=small\n[a]\nkind=todos\n", {}},
    };
    const ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path path = folder.write(c.file);
        const auto result = readHostSettings(path, bundle());
        // Stops here on a fault and shows it, since std::get would throw on the other alternative.
        ASSERT_TRUE(std::holds_alternative<HostSettingsRead>(result)) << messageOf(result);
        std::vector<std::string> says;
        for (const UnknownSettingsKey& key : std::get<HostSettingsRead>(result).unknownKeys) {
            // The path is checked and then cut off, because the scratch folder's name differs from
            // run to run.
            EXPECT_THAT(key.message, StartsWith(path.string()));
            says.push_back(key.message.substr(path.string().size()));
        }
        EXPECT_EQ(says, c.says);
    }
}

TEST(HostSettingsFile, AcceptedFileGivesItsPlacementsInFileOrder) {
    // What accept-full.ini has to give. Members not named here keep their defaults, as keys left
    // out of the file do: the last placement has nothing but its group and widget. The second
    // one's monitors mix names and an index, in the order in which they are tried.
    const HostSettings full{
        .scheme = SchemeSetting::dark,
        .placements = {Placement{.group = "numbers",
                                 .widget = widget("numbers"),
                                 .family = WidgetFamily::systemMedium,
                                 .anchor = Anchor::bottomRight,
                                 .x = 24.5,
                                 .y = 0,
                                 .monitors = {1}},
                       Placement{.group = "my todos",
                                 .widget = widget("todos"),
                                 .family = WidgetFamily::systemSmall,
                                 .anchor = Anchor::topRight,
                                 .x = 16,
                                 .y = 100,
                                 .monitors = {"HDMI-A-1", "Dell Inc. DELL U2720Q", 0}},
                       Placement{.group = "todos again", .widget = widget("todos"), .anchor = Anchor::bottomLeft},
                       Placement{.group = "ask", .widget = widget("ask")}}};
    // A file without any placement stands for the default ones, whether it sets a scheme or is
    // empty; the last two cases rely on it.
    const std::vector<Placement> defaults = defaultHostSettings(bundle()).placements;
    const struct {
        std::string_view fixture;
        HostSettings expected;
    } cases[] = {
        {"accept-full.ini", full},
        {"accept-scheme-only.ini", {.scheme = SchemeSetting::light, .placements = defaults}},
        {"accept-empty.ini", {.placements = defaults}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const auto result = readHostSettings(dataFolder / c.fixture, bundle());
        ASSERT_TRUE(std::holds_alternative<HostSettingsRead>(result)) << messageOf(result);
        EXPECT_EQ(std::get<HostSettingsRead>(result).settings, c.expected);
    }
}

// The full kind, with the bundle's identifier in front, has to lead to the same widget as the
// short form that the other tests use.
TEST(HostSettingsFile, KindMayBeWhole) {
    const ScratchFolder folder;
    const auto result =
        readHostSettings(folder.write("[a]\nkind=" + std::string(hostBundleIdentifier) + ".next-up\n"), bundle());
    ASSERT_TRUE(std::holds_alternative<HostSettingsRead>(result)) << messageOf(result);
    EXPECT_EQ(std::get<HostSettingsRead>(result).settings.placements.at(0).widget, widget("next-up"));
}

// The last case has placements but no [host] group, and gets the automatic scheme.
TEST(HostSettingsFile, SchemeFollowsTheHostGroup) {
    const struct {
        std::string_view file;
        SchemeSetting expected;
    } cases[] = {
        {"[host]\nscheme=auto\n", SchemeSetting::automatic},
        {"[host]\nscheme=light\n", SchemeSetting::light},
        {"[host]\nscheme=dark\n", SchemeSetting::dark},
        {"[todos]\nkind=todos\n", SchemeSetting::automatic},
    };
    const ScratchFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto result = readHostSettings(folder.write(c.file), bundle());
        ASSERT_TRUE(std::holds_alternative<HostSettingsRead>(result)) << messageOf(result);
        EXPECT_EQ(std::get<HostSettingsRead>(result).settings.scheme, c.expected);
    }
}

TEST(HostSettingsFile, MissingFileGivesTheDefaultAndAFolderIsAFault) {
    const ScratchFolder folder;
    // Both the file alone and its whole folder may be missing; neither is a fault.
    for (const auto& path : {folder.directory() / "absent.ini", folder.directory() / "absent" / "host.ini"}) {
        SCOPED_TRACE(path.string());
        const auto result = readHostSettings(path, bundle());
        ASSERT_TRUE(std::holds_alternative<HostSettingsRead>(result)) << messageOf(result);
        EXPECT_EQ(std::get<HostSettingsRead>(result).settings, defaultHostSettings(bundle()));
    }
    // A folder is refused, with no line number after the path, since no text was read.
    EXPECT_THAT(messageOf(readHostSettings(folder.directory(), bundle())),
                StartsWith(folder.directory().string() + ": "));
}

// XDG_CONFIG_HOME counts only when it is an absolute path. Unset, empty or relative, it gives way
// to .config in the home folder.
TEST(HostSettingsFile, DefaultPathFollowsTheEnvironment) {
    const struct {
        // Without a value the variable is unset, which is not the same as set to an empty text;
        // both are tried.
        std::optional<std::string> configHome;
        std::string expected;
    } cases[] = {
        {"/etc/xdg-user", "/etc/xdg-user/kelda-widgets/host.ini"},
        {std::nullopt, "/home/a/.config/kelda-widgets/host.ini"},
        {"", "/home/a/.config/kelda-widgets/host.ini"},
        {"relative/config", "/home/a/.config/kelda-widgets/host.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configHome.value_or("(unset)"));
        testing::ScopedEnvironment environment;
        environment.set("HOME", "/home/a");
        environment.set("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(defaultHostSettingsPath(), std::filesystem::path(c.expected));
    }
}

// The monitor does not start at 0, 0, so leaving out its own position would show. From the left, x
// is 100 + 10 = 110; from the right, 100 + 1000 - 10 - 364 = 726. From the top, y is 50 + 20 = 70;
// from the bottom, 50 + 800 - 20 - 170 = 660.
TEST(WindowOrigin, KeepsTheDistanceFromTheAnchoredEdges) {
    const Rect monitor{100, 50, 1000, 800};
    const Size tile{364, 170};
    const struct {
        Anchor anchor;
        Point expected;
    } cases[] = {
        {Anchor::topLeft, {110, 70}},
        {Anchor::topRight, {726, 70}},
        {Anchor::bottomLeft, {110, 660}},
        {Anchor::bottomRight, {726, 660}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        // No widget is needed: the origin comes from the anchor, the distances and the tile's
        // size, which is passed in.
        EXPECT_EQ(windowOrigin(Placement{.anchor = c.anchor, .x = 10, .y = 20}, tile, monitor), c.expected);
    }
}

// A widget added to the bundle is covered without a change here: it needs a default placement that
// fits the screen and keeps clear of the others.
TEST(DefaultPlacement, PlacesEveryWidgetApartWithinTheSmallScreen) {
    const Rect screen{0, 0, 1366, 768};
    // The least distance, in points, from the screen's edges and between any two tiles.
    const double spacing = 16;
    const HostSettings settings = defaultHostSettings(bundle());
    EXPECT_EQ(settings.scheme, SchemeSetting::automatic);
    // Stops the test when the sizes differ, since the loop below uses one index for both lists.
    ASSERT_EQ(settings.placements.size(), bundle().size());

    std::vector<Rect> tiles;
    std::set<std::string> groups;
    for (std::size_t index = 0; index < bundle().size(); ++index) {
        const Placement& placement = settings.placements[index];
        SCOPED_TRACE(placement.group);
        EXPECT_EQ(placement.widget, &bundle()[index]);
        // insert says false for a name already there. Groups need names of their own, as two with
        // the same name in a file would be read as one.
        EXPECT_TRUE(groups.insert(placement.group).second);
        EXPECT_THAT(placement.widget->supportedFamilies, ::testing::Contains(placement.family));
        const Size size = widgetTile(placement.family).size;
        const Point origin = windowOrigin(placement, size, screen);
        const Rect tile{origin.x, origin.y, size.width, size.height};
        EXPECT_GE(tile.x, screen.x + spacing);
        EXPECT_GE(tile.y, screen.y + spacing);
        EXPECT_LE(tile.x + tile.width, screen.x + screen.width - spacing);
        EXPECT_LE(tile.y + tile.height, screen.y + screen.height - spacing);
        // Compares with the tiles already placed, so each pair is checked once.
        for (const Rect& other : tiles) {
            // A gap in one direction is enough. A tile that ends at x = 186, for example, is clear
            // of one that starts at 202 or further right, whatever their heights.
            const bool apart = tile.x + tile.width + spacing <= other.x || other.x + other.width + spacing <= tile.x ||
                               tile.y + tile.height + spacing <= other.y || other.y + other.height + spacing <= tile.y;
            EXPECT_TRUE(apart) << "too close to the tile at " << other.x << ", " << other.y;
        }
        // Added only after the comparisons, or the tile would be found too close to itself.
        tiles.push_back(tile);
    }
}

}  // namespace
}  // namespace kelda
