/*
 * Checks how a change of placements gets back into the host's settings file without disturbing
 * what a person wrote there. The tests go from text to disk: rewrittenHostSettings turns a text
 * and the placements before and after into a new text, reappliedPlacements merges the host's
 * change into what the file now says, and saveHostSettings does both on a real path. Expected
 * texts are compared whole, and many results are read back through readHostSettings, so that a
 * text that looks right but parses otherwise fails. Placements hold pointers into the vector that
 * bundle() keeps, so the tests build and read them against that same vector.
 */
#include "desktop/placement/PlacementFile.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/support/FileChanges.hpp"
#include "kelda/BuildSettings.hpp"
#include "support/TemporaryDirectory.hpp"

namespace kelda {
namespace {

using testing::readText;
using testing::writeText;

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

/// The bundle, kept for the whole run: placements point into it.
const std::vector<GlanceConfiguration>& bundle() {
    // Built on the first call and kept until the program ends. Returning a new vector each time
    // would leave the widget pointers of earlier placements dangling and make equal placements
    // compare unequal.
    static const std::vector<GlanceConfiguration> widgets = KELDAWidgets{}.body();
    return widgets;
}

Placement placed(std::string group, std::string_view suffix, WidgetFamily family, Anchor anchor, double x, double y,
                 std::vector<MonitorName> monitors = {}) {
    // Designated initialisers have to follow the order in which Placement declares its members.
    return Placement{.group = std::move(group),
                     .widget = findWidget(bundle(), suffix),
                     .family = family,
                     .anchor = anchor,
                     .x = x,
                     .y = y,
                     .monitors = std::move(monitors)};
}

/// What the host reads back from `text`; empty when it finds a fault.
std::vector<Placement> readBack(const testing::TemporaryDirectory& folder, std::string_view text) {
    // One name for every call, so each text replaces the one before it. It differs from the
    // "host.ini" of the saving tests, which may therefore read back in the folder they save to.
    const std::filesystem::path path = folder.path() / "read-back.ini";
    writeText(path, text);
    // The placements are copied out of the result, while their widget pointers stay good because
    // they lead into the bundle. An empty vector cannot equal the placements a test expects, so a
    // fault shows as a failed comparison.
    const auto read = readHostSettings(path, bundle());
    return std::holds_alternative<HostSettingsRead>(read) ? std::get<HostSettingsRead>(read).settings.placements
                                                          : std::vector<Placement>{};
}

// A file as a person keeps it: comments above and within groups, a key the host does not know,
// spaces around an equals sign, keys left out and a note at the end.
constexpr std::string_view keptByHand = R"(# My widgets on the desktop
[host]
scheme=light

# the numbers, top left
[numbers]
kind=numbers
family=small
anchor=top-left
x=36
y=40
colour=blue

[my todos]
kind=todos
family=medium
x = 300
y=40
# a note at the end
)";

// Every case starts from keptByHand and the same two placements; only `after` differs. The
// expected text spells out the whole file, so a lost comment, blank line or unknown key such as
// `colour` fails as surely as a wrong number.
TEST(RewrittenHostSettings, ChangesOnlyWhatChangedAndKeepsTheRestAsWritten) {
    const Placement numbers = placed("numbers", "numbers", WidgetFamily::systemSmall, Anchor::topLeft, 36, 40);
    const Placement todos = placed("my todos", "todos", WidgetFamily::systemMedium, Anchor::topLeft, 300, 40);
    const std::vector<Placement> before = {numbers, todos};
    const auto moved = [](Placement placement, auto change) {
        change(placement);
        return placement;
    };
    struct Case {
        const char* what;
        std::vector<Placement> after;
        std::string expected;
    };
    const Case cases[] = {
        {"a moved widget: its x and y where they stand",
         {moved(numbers, [](Placement& p) { p.x = 136; p.y = 48; }), todos},
         R"(# My widgets on the desktop
[host]
scheme=light

# the numbers, top left
[numbers]
kind=numbers
family=small
anchor=top-left
x=136
y=48
colour=blue

[my todos]
kind=todos
family=medium
x = 300
y=40
# a note at the end
)"},
        {"a key that was left out: after the group's last key, above the comment that follows it",
         {numbers, moved(todos, [](Placement& p) { p.anchor = Anchor::topRight; p.monitors = {1}; })},
         R"(# My widgets on the desktop
[host]
scheme=light

# the numbers, top left
[numbers]
kind=numbers
family=small
anchor=top-left
x=36
y=40
colour=blue

[my todos]
kind=todos
family=medium
x = 300
y=40
anchor=top-right
monitor=1
# a note at the end
)"},
        {"a new placement: a group of its own at the end",
         {numbers, todos, placed("todos 2", "todos", WidgetFamily::systemMedium, Anchor::topRight, 16, 216)},
         std::string(keptByHand) + R"(
[todos 2]
kind=todos
family=medium
anchor=top-right
x=16
y=216
)"},
        {"a removed placement: its group, the comment right above it and a blank line",
         {todos},
         R"(# My widgets on the desktop
[host]
scheme=light

[my todos]
kind=todos
family=medium
x = 300
y=40
# a note at the end
)"},
        {"the last group removed: the note after its keys stays",
         {numbers},
         R"(# My widgets on the desktop
[host]
scheme=light

# the numbers, top left
[numbers]
kind=numbers
family=small
anchor=top-left
x=36
y=40
colour=blue

# a note at the end
)"},
    };
    const testing::TemporaryDirectory folder;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const std::string rewritten = rewrittenHostSettings(keptByHand, before, each.after);
        EXPECT_EQ(rewritten, each.expected);
        // The right text is not enough by itself: read with the same bundle, it must give the
        // placements asked for, in the same order.
        EXPECT_TRUE(readBack(folder, rewritten) == each.after) << "reads back otherwise";
    }
}

// The cases share one placement before the change and differ in how the text spells it, which
// shows that the rewriting follows the file's own spelling and touches only keys whose value
// changed.
TEST(RewrittenHostSettings, RewritesTheKeyThatCountsAndLeavesUnchangedValuesAsSpelled) {
    const std::string wholeKind = std::string(hostBundleIdentifier) + ".todos";
    // What each text below reads as: x is 2 and the monitor 1, while the missing family, anchor
    // and y stand for small, top-left and 0.
    const Placement todos = placed("a", "todos", WidgetFamily::systemSmall, Anchor::topLeft, 2, 0, {1});
    struct Case {
        const char* what;
        std::string text;
        Placement after;
        std::string expected;
    };
    // In the first case x reads as 2, from the second of its two lines, so moving to 8 changes
    // that line and leaves `x=1` alone. In the second, the family is not in the text and no longer
    // the default, so it is added after the last key. The last case shows that a group is known by
    // its name: another widget under "a" changes the kind in place instead of removing the group
    // and adding one.
    const Case cases[] = {
        {"a key written twice: the last one, which GKeyFile reads",
         "[a]\nkind=todos\nx=1\nx=2\nmonitor=1\n",
         placed("a", "todos", WidgetFamily::systemSmall, Anchor::topLeft, 8, 0, {1}),
         "[a]\nkind=todos\nx=1\nx=8\nmonitor=1\n"},
        {"the whole kind, unchanged, stays whole",
         "[a]\nkind=" + wholeKind + "\nx=2\nmonitor=1\n",
         placed("a", "todos", WidgetFamily::systemMedium, Anchor::topLeft, 2, 0, {1}),
         "[a]\nkind=" + wholeKind + "\nx=2\nmonitor=1\nfamily=medium\n"},
        {"a monitor named by its connector, then an index",
         "[a]\nkind=todos\nx=2\nmonitor=1\n",
         placed("a", "todos", WidgetFamily::systemSmall, Anchor::topLeft, 2, 0, {"HDMI-A-1", 0}),
         "[a]\nkind=todos\nx=2\nmonitor=HDMI-A-1, 0\n"},
        {"a monitor no longer named: its key goes",
         "[a]\nkind=todos\nmonitor=1\nx=2\n",
         placed("a", "todos", WidgetFamily::systemSmall, Anchor::topLeft, 2, 0),
         "[a]\nkind=todos\nx=2\n"},
        {"another widget in the same group: its kind",
         "[a]\nkind=todos\nx=2\nmonitor=1\n",
         placed("a", "next-up", WidgetFamily::systemSmall, Anchor::topLeft, 2, 0, {1}),
         "[a]\nkind=next-up\nx=2\nmonitor=1\n"},
    };
    const testing::TemporaryDirectory folder;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const std::string rewritten = rewrittenHostSettings(each.text, {todos}, {each.after});
        EXPECT_EQ(rewritten, each.expected);
        EXPECT_TRUE(readBack(folder, rewritten) == std::vector<Placement>{each.after}) << "reads back otherwise";
    }
}

// The text has a [host] group and no placements, so it stands for the default ones.
TEST(RewrittenHostSettings, WritesEveryGroupThatTheFileLacks) {
    // Without a file the desktop shows the default placement; the first change writes all of it.
    const std::vector<Placement> before = defaultHostSettings(bundle()).placements;
    std::vector<Placement> after = before;
    // Only the first placement changes. Writing just that one would leave a file with a single
    // group, which the host would then read as the whole desktop, so the unchanged ones have to be
    // written too.
    after.front().y += 8;
    const std::string rewritten = rewrittenHostSettings("[host]\nscheme=dark\n", before, after);
    // The text that was there comes first, untouched, and a blank line parts it from the first new
    // group.
    EXPECT_THAT(rewritten, StartsWith("[host]\nscheme=dark\n\n["));
    const testing::TemporaryDirectory folder;
    EXPECT_TRUE(readBack(folder, rewritten) == after) << rewritten;
}

// Opening a FIFO for reading blocks until someone writes to it, and /dev/zero has no end, so the
// kind of file has to be found out before its content is read. Without that, this test would hang
// instead of failing.
TEST(ReadHostSettings, RefusesWhatIsNotARegularFileAtOnceNamingIt) {
    const testing::TemporaryDirectory folder;
    const std::filesystem::path fifo = folder.path() / "host.ini";
    // The test stops here if the FIFO cannot be made, since a missing path is no fault: it reads
    // as the default settings.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& path : {fifo, std::filesystem::path("/dev/zero"), folder.path()}) {
        SCOPED_TRACE(path.string());
        const auto read = readHostSettings(path, bundle());
        ASSERT_TRUE(std::holds_alternative<HostSettingsError>(read));
        // The message is compared whole: the path, the reason and no line number, as no line was
        // read.
        EXPECT_EQ(std::get<HostSettingsError>(read).message, path.string() + ": not a regular file");
    }
}

// A merge of three states: what the host last read, what the file says now and what the host
// wants. Only the difference between the first and the last is applied to the file's placements.
TEST(ReappliedPlacements, MakesTheHostsChangeOnTopOfTheFileAndLetsThePersonsEditsStand) {
    const Placement numbers = placed("numbers", "numbers", WidgetFamily::systemSmall, Anchor::topLeft, 36, 40);
    const Placement todos = placed("todos", "todos", WidgetFamily::systemMedium, Anchor::topLeft, 300, 40);
    const Placement ask = placed("ask", "ask", WidgetFamily::systemSmall, Anchor::bottomLeft, 16, 16);
    // Returns a copy with one member set, chosen by a pointer to member, so that calls can be
    // nested to change two.
    const auto with = [](Placement placement, auto member, auto value) {
        placement.*member = value;
        return placement;
    };
    // In the second case the file says top-right and the host changes only x, from 36 to 136, so
    // the result has both. Removal wins from either side: a group gone from the file is not
    // brought back by a move, and one the host removed goes even though its y was changed to 80 by
    // hand. A group new in the file comes before one new from the host.
    const struct {
        const char* what;
        std::vector<Placement> file;
        std::vector<Placement> after;
        std::vector<Placement> expected;
    } cases[] = {
        {"the file as the host read it", {numbers, todos}, {with(numbers, &Placement::x, 136.0), todos},
         {with(numbers, &Placement::x, 136.0), todos}},
        {"another key of the group moved, changed by hand",
         {with(numbers, &Placement::anchor, Anchor::topRight), todos},
         {with(numbers, &Placement::x, 136.0), todos},
         {with(with(numbers, &Placement::anchor, Anchor::topRight), &Placement::x, 136.0), todos}},
        {"the group moved, removed by hand", {todos}, {with(numbers, &Placement::x, 136.0), todos}, {todos}},
        {"a group added by hand, another by the host", {numbers, todos, ask},
         {numbers, todos, with(ask, &Placement::group, std::string("ask 2"))},
         {numbers, todos, ask, with(ask, &Placement::group, std::string("ask 2"))}},
        {"the group removed, changed by hand", {with(numbers, &Placement::y, 80.0), todos}, {todos}, {todos}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The middle argument is what the host last read, the same for every case; the host's
        // change is the difference between it and `after`.
        EXPECT_TRUE(reappliedPlacements(c.file, {numbers, todos}, c.after) == c.expected);
    }
}

// The host is given the link, and the file it leads to is the one that has to change.
TEST(SaveHostSettings, ReplacesTheFileWholeKeepingItsModeAndALinkToIt) {
    const testing::TemporaryDirectory folder;
    // File and link lie in folders of their own, so the list of names at the end holds only what
    // the save left beside the real file.
    const std::filesystem::path kept = folder.path() / "dotfiles" / "host.ini";
    const std::filesystem::path link = folder.path() / "config" / "host.ini";
    std::filesystem::create_directories(kept.parent_path());
    std::filesystem::create_directories(link.parent_path());
    // The file has to exist before its mode is set. 0600 is narrower than what a new file commonly
    // gets, so a replacement that did not take over the mode would show.
    writeText(kept, keptByHand);
    ::chmod(kept.c_str(), 0600);
    // The target comes first, then the name of the link.
    std::filesystem::create_symlink(kept, link);

    const Placement numbers = placed("numbers", "numbers", WidgetFamily::systemSmall, Anchor::topLeft, 36, 40);
    const Placement todos = placed("my todos", "todos", WidgetFamily::systemMedium, Anchor::topLeft, 300, 40);
    Placement moved = numbers;
    moved.x = 136;
    const auto saved = saveHostSettings(link, {numbers, todos}, {moved, todos}, bundle());
    ASSERT_TRUE(std::holds_alternative<HostSettings>(saved));
    // The inner parentheses are needed: the preprocessor does not see braces as grouping, and
    // would split the macro's argument at the comma.
    EXPECT_TRUE(std::get<HostSettings>(saved).placements == (std::vector<Placement>{moved, todos}));

    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // Saving must write exactly what rewrittenHostSettings gives for the same change, so the cases
    // above hold for saved files too.
    EXPECT_EQ(readText(kept), rewrittenHostSettings(keptByHand, {numbers, todos}, {moved, todos}));
    EXPECT_EQ(std::filesystem::status(kept).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Collects all names in the real file's folder; anything besides "host.ini" was left by the
    // save.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(kept.parent_path())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"host.ini"}) << "a temporary file was left behind";
}

// The host passes placements from before the hand edit, both as the old state and, apart from its
// own change, as the new one.
TEST(SaveHostSettings, RereadsTheFileAndKeepsAHandEditTheHostHasNotFollowed) {
    const testing::TemporaryDirectory folder;
    const std::filesystem::path path = folder.path() / "host.ini";
    const Placement numbers = placed("numbers", "numbers", WidgetFamily::systemSmall, Anchor::topLeft, 36, 40);
    const Placement todos = placed("my todos", "todos", WidgetFamily::systemMedium, Anchor::topLeft, 300, 40);
    // Since the host read it, the numbers went to the top-right corner and an ask widget came.
    const std::string edited =
        "[numbers]\nkind=numbers\nfamily=small\nanchor=top-right\nx=36\ny=40\n\n"
        "[my todos]\nkind=todos\nfamily=medium\nx=300\ny=40\n\n[ask]\nkind=ask\n";
    writeText(path, edited);
    Placement moved = todos;
    moved.y = 240;

    // `numbers` is still top-left in both lists, so it counts as unchanged and the file's
    // top-right stands. Writing the second list as it is would undo the edit and drop [ask].
    const auto saved = saveHostSettings(path, {numbers, todos}, {numbers, moved}, bundle());
    ASSERT_TRUE(std::holds_alternative<HostSettings>(saved));
    EXPECT_EQ(readText(path),
              "[numbers]\nkind=numbers\nfamily=small\nanchor=top-right\nx=36\ny=40\n\n"
              "[my todos]\nkind=todos\nfamily=medium\nx=300\ny=240\n\n[ask]\nkind=ask\n");
    // The result gives what the file now says, with the hand edits, and not the list that was
    // passed in.
    EXPECT_TRUE(std::get<HostSettings>(saved).placements == readBack(folder, readText(path)));
}

// Each case makes something at the path that a save has to refuse, then checks the message and
// that nothing on disk changed.
TEST(SaveHostSettings, LeavesAloneWhatItMustNotReplaceAndSaysWhyInOneLine) {
    const Placement todos = placed("todos", "todos", WidgetFamily::systemMedium, Anchor::topLeft, 36, 40);
    Placement moved = todos;
    moved.x = 136;
    const std::string written = "[todos]\nkind=todos\nfamily=medium\nx=36\ny=40\n";
    // `make` sets up the path, and `reason` is a part of the message expected for it.
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        const char* reason;
    } cases[] = {
        {"a fault", [&](const auto& path) { writeText(path, written + "[clock]\nkind=clock\n"); },
         "the file has a fault; fix it to save again"},
        {"read-only",
         [&](const auto& path) {
             writeText(path, written);
             ::chmod(path.c_str(), 0444);
         },
         "it is read-only"},
        {"a hard link",
         [&](const auto& path) {
             // Putting a new file in place of this one would part the two names, the other keeping
             // the old content. The second name lies in the same folder, which the count of
             // entries below allows for.
             writeText(path, written);
             std::filesystem::create_hard_link(path, path.string() + ".kept");
         },
         "it has other names (hard links)"},
        {"a FIFO", [](const auto& path) { ::mkfifo(path.c_str(), 0600); }, "not a regular file"},
        {"a folder", [](const auto& path) { std::filesystem::create_directory(path); }, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that the count at the end sees only what this case made.
        const testing::TemporaryDirectory folder;
        const std::filesystem::path path = folder.path() / "host.ini";
        c.make(path);
        struct stat before {};
        ::stat(path.c_str(), &before);

        const auto saved = saveHostSettings(path, {todos}, {moved}, bundle());
        ASSERT_TRUE(std::holds_alternative<HostSettingsError>(saved));
        const std::string& message = std::get<HostSettingsError>(saved).message;
        EXPECT_THAT(message, StartsWith("could not save " + path.string() + ": "));
        EXPECT_THAT(message, HasSubstr(c.reason));
        EXPECT_THAT(message, Not(HasSubstr("\n")));
        struct stat after {};
        ::stat(path.c_str(), &after);
        // A file put in place of the old one would have another inode; a write into the old one
        // would keep the inode but change its modification time.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        // Counts the folder's entries, so a temporary file left behind fails. The hard link case
        // has two of its own. Comparing with a string_view compares the characters, where two
        // plain pointers would compare addresses.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                                std::filesystem::directory_iterator()),
                  c.reason == std::string_view("it has other names (hard links)") ? 2 : 1);
    }
}

// Busy is an outcome of its own, apart from settings and error: the same save is made again once
// the writer has closed the file.
TEST(SaveHostSettings, WaitsWhileSomeoneHoldsTheFileOpenForWriting) {
    const testing::TemporaryDirectory folder;
    const std::filesystem::path path = folder.path() / "host.ini";
    const std::string written = "[todos]\nkind=todos\nfamily=medium\nx=36\ny=40\n";
    writeText(path, written);
    const Placement todos = placed("todos", "todos", WidgetFamily::systemMedium, Anchor::topLeft, 36, 40);
    Placement moved = todos;
    moved.x = 136;
    {
        // Opened to append, so the content stays as it was, and kept open until the end of this
        // block, which closes it.
        std::ofstream writer(path, std::ios::binary | std::ios::app);
        EXPECT_TRUE(std::holds_alternative<HostSettingsBusy>(saveHostSettings(path, {todos}, {moved}, bundle())));
        EXPECT_EQ(readText(path), written);
        // Written through the handle opened before the refused save. Had that save put a new file
        // in place, this line would have gone to the old one and be missing below.
        writer << "# still writing\n";
    }
    // The same call now succeeds. It reads the file again, so the added comment is kept and only x
    // changes, from 36 to 136.
    ASSERT_TRUE(std::holds_alternative<HostSettings>(saveHostSettings(path, {todos}, {moved}, bundle())));
    EXPECT_EQ(readText(path), "[todos]\nkind=todos\nfamily=medium\nx=136\ny=40\n# still writing\n");
}

TEST(SaveHostSettings, CreatesTheFolderAndSaysInOneLineWhenItCannotSave) {
    const testing::TemporaryDirectory folder;
    // Without a file the desktop shows the default placement; the first change writes all of it.
    const std::vector<Placement> before = defaultHostSettings(bundle()).placements;
    std::vector<Placement> after = before;
    after.front().y += 8;

    // Neither "config" nor "kelda-widgets" exists yet, so the save has to make both.
    const std::filesystem::path fresh = folder.path() / "config" / "kelda-widgets" / "host.ini";
    ASSERT_TRUE(std::holds_alternative<HostSettings>(saveHostSettings(fresh, before, after, bundle())));
    // A missing file counts as an empty text: every default group is written, with the first one's
    // y moved by 8.
    EXPECT_EQ(readText(fresh), rewrittenHostSettings("", before, after));

    // A folder in the way that is a file stops even the superuser, who may write anywhere else.
    const std::filesystem::path blocker = folder.path() / "not-a-folder";
    writeText(blocker, "left alone\n");
    const std::filesystem::path blocked = blocker / "host.ini";
    // The parent of this path is a regular file, so neither the folder nor anything in it can be
    // made.
    const auto saved = saveHostSettings(blocked, before, after, bundle());
    ASSERT_TRUE(std::holds_alternative<HostSettingsError>(saved));
    const std::string& fault = std::get<HostSettingsError>(saved).message;
    EXPECT_THAT(fault, StartsWith("could not save " + blocked.string() + ": "));
    EXPECT_THAT(fault, Not(HasSubstr("\n")));
    // The file in the way must be neither removed nor replaced by a folder.
    EXPECT_EQ(readText(blocker), "left alone\n");
}

}  // namespace
}  // namespace kelda
