// The host as a session lives with it: it ends in a way a supervisor understands when its bus or
// display goes, reloads on SIGHUP, never makes `reload` wait long, says a huge link in one short
// line, waits for a writer of glance.json to finish, gives back the memory a big snapshot took,
// runs with the defaults where its config folder is unusable, maps again a widget another program
// unmapped, and stays idle with a wall clock past what nanoseconds since 1970 can count.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "desktop/support/DesktopInput.hpp"
#include "desktop/support/Eventually.hpp"
#include "desktop/support/FileChanges.hpp"
#include "desktop/support/HostSession.hpp"
#include "desktop/support/StalledFileSystem.hpp"
#include "support/Sanitizers.hpp"

namespace kelda {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// The tests here place this one widget and look for it by these numbers, so a window at 16, 16 is
// one that has not moved.
const PlacedWidget todos{"todos", "medium", "top-left", 16, 16};

/// A host showing the to-dos, and their window.
struct ShownTodos {
    // Borrowed from the session that started the host, so it must not be used once that session is
    // gone.
    ChildProcess* host;
    WindowInfo window;
};

/// Starts a host on `session` with the to-dos placed, showing `snapshot`, once their window shows it.
std::optional<ShownTodos> startShowingTodos(HostSession& session, const std::string& snapshot,
                                            const std::vector<std::string>& arguments = {"--scheme", "light"}) {
    // Settings and snapshot are both in place before the host starts, so its first load finds them
    // and the first face waited for is the one with data.
    session.writeHostSettings({todos});
    session.replaceSnapshot(snapshot);
    ChildProcess& host = session.startHost(arguments);
    const auto window = session.waitForWindow(todos);
    if (!window) return std::nullopt;
    // The face compared with is drawn in the light scheme whatever `arguments` says, so a caller
    // passing its own arguments must keep "--scheme light" among them.
    if (!session.showsEventually(*window, session.renderedFace(todos, "light", snapshot), "first-face")) {
        return std::nullopt;
    }
    return ShownTodos{&host, *window};
}

/// What a host of `session` started with `environment` is run as.
Command hostCommand(const HostSession& session, std::map<std::string, std::string> environment) {
    // For tests that need another environment than the session's. They start the process
    // themselves and hold it as a local, while the container and the fixed time stay those of the
    // session.
    return {{toolPath(), "--container", session.container().string(), "--now", std::to_string(HostSession::now),
             "host", "--scheme", "light"},
            std::move(environment)};
}

/// Whether a window of the host is mapped on `display`, waiting up to `timeout` for one.
bool waitForHostWindow(VirtualDisplay& display, std::chrono::milliseconds timeout) {
    // Takes the display as an argument because the host may run on one that is not the session's.
    // One viewable window with the host's instance name is enough; an empty window list counts as
    // not yet.
    return eventually(
        [&] {
            return std::ranges::any_of(display.windows(), [](const WindowInfo& window) {
                return window.viewable && window.instanceName == "kelda-widgets";
            });
        },
        timeout);
}

TEST(HostileSession, LosingTheBusOrTheDisplayEndsTheHostWithOneLineAndAFailure) {
    enum class Lost { bus, display };
    struct Case {
        const char* what;
        Lost lost;
        const char* said;
    };
    const Case cases[] = {
        {"the session bus", Lost::bus, "kelda-widgets: lost the session bus"},
        {"the display", Lost::display, "kelda-widgets: lost the display"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        HostSession session;
        session.writeHostSettings({todos});
        session.replaceSnapshot(fixture("glance-morning.json"));
        // A display and a bus of this case's own, as the session's cannot be taken away from under it.
        std::optional<VirtualDisplay> display(std::in_place, 800, 600);
        // Optional, so that reset() can take it away while the host runs. Display and bus are
        // declared before the host, so at the end of a case the host is destroyed first and
        // whichever is left outlives it.
        std::optional<SessionBus> bus(std::in_place, session.folder() / "lost-bus");
        auto environment = session.environment();
        environment["DISPLAY"] = display->name();
        environment["DBUS_SESSION_BUS_ADDRESS"] = bus->address();
        ChildProcess host(hostCommand(session, environment));
        // The host must be up before anything is taken away; otherwise a failed start would be
        // mistaken for the ending under test.
        ASSERT_TRUE(waitForHostWindow(*display, 30s)) << host.errors().text();

        // Just one of the two goes in each case, so the line the host writes has to name the right
        // one.
        if (each.lost == Lost::bus) bus.reset();
        if (each.lost == Lost::display) display.reset();
        const auto status = host.waitForExit(10s);
        EXPECT_TRUE(status) << "the host outlived " << each.what;
        if (!status) continue;
        // Checked apart from the code, because an empty code differs from both 0 and 2 and would
        // pass the two checks below.
        EXPECT_EQ(status->signal, std::nullopt);
        EXPECT_NE(status->code, std::optional(0)) << "a supervisor would not restart it";
        EXPECT_NE(status->code, std::optional(2)) << "2 means a faulty host.ini";
        const std::vector<std::string> lines = host.errors().lines();
        EXPECT_EQ(lines.size(), 1u) << host.errors().text();
        // The count above is an EXPECT and does not stop the test, so an empty list has to be kept
        // from being indexed here.
        if (!lines.empty()) {
            EXPECT_TRUE(lines[0].starts_with(each.said)) << lines[0];
        }
    }
}

TEST(HostileSession, SighupRereadsHostIniAndReloadsEveryTimeline) {
    HostSession session;
    const auto shown = startShowingTodos(session, fixture("glance-morning.json"));
    ASSERT_TRUE(shown);

    const std::string afternoon = fixture("glance-afternoon.json");
    // Both files change in a way the host's watch should not notice, so what follows can be put
    // down to the signal. The widget's place goes from 16, 16 to 300, 200.
    writeBehindTheWatch(session.hostSettingsPath(), session.folder(),
                        "[todos-medium]\nkind=todos\nfamily=medium\nanchor=top-left\nx=300\ny=200\n");
    writeBehindTheWatch(session.snapshotPath(), session.folder(), afternoon);
    sitOut(1s);  // what noticing the changes would take
    // Guards the test itself: had the window moved by now, the signal would prove nothing.
    ASSERT_EQ(session.hostWindows().at(0).geometry, shown->window.geometry) << "the host saw the change unasked";

    ChildProcess& host = *shown->host;
    ::kill(host.id(), SIGHUP);
    std::optional<WindowInfo> moved;
    // Stops early when the host is gone, since SIGHUP ends a process that does not handle it. The
    // result is not used: the two assertions below tell an ended host from one that did not move.
    eventually([&] {
        for (const WindowInfo& each : session.hostWindows()) {
            if (each.geometry.x == 300 && each.geometry.y == 200) moved = each;
        }
        return moved || !host.running();
    });
    ASSERT_TRUE(host.running()) << "SIGHUP ended the host";
    ASSERT_TRUE(moved) << "host.ini was not read again";
    // The new place showed that host.ini was read again; the afternoon's face shows that the
    // snapshot was too.
    EXPECT_TRUE(session.showsEventually(*moved, session.renderedFace(todos, "light", afternoon), "afternoon"));
}

TEST(HostileSession, AskingAFrozenHostGivesUpWithinSecondsInOneLine) {
    HostSession session;
    const auto shown = startShowingTodos(session, fixture("glance-morning.json"));
    ASSERT_TRUE(shown);
    ::kill(shown->host->id(), SIGSTOP);
    // A stopped process keeps its connections open but answers nothing, so each command has to
    // give up by a time limit of its own. The host stays stopped through both.
    for (const char* command : {"reload", "edit"}) {
        SCOPED_TRACE(command);
        const auto start = std::chrono::steady_clock::now();
        // The 30 s limit lies well above the 8 s allowed below, so a slow command is still timed
        // and its milliseconds reported.
        const Completion done = session.runTool({command}, 30s);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(done.status, ExitStatus::exited(1));
        EXPECT_EQ(done.errorLines.size(), 1u) << done.err;
        EXPECT_LT(took, 8s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    }
    ::kill(shown->host->id(), SIGCONT);
}

TEST(HostileSession, AHugeLinkThatCannotBeOpenedIsSaidInAShortLine) {
    HostSession session({.handledSchemes = {"https"}});
    std::string snapshot = fixture("glance-morning.json");
    const std::string href = "\"/todos/1\"";
    snapshot.replace(snapshot.find(href), href.size(), "\"/todos/" + std::string(3'000'000, 'x') + "\"");
    const auto shown = startShowingTodos(session, snapshot);
    ASSERT_TRUE(shown);

    // Counted before the click, so that the wait below looks at lines written after it.
    const std::size_t before = shown->host->errors().count();
    session.click(shown->window, 100, 45);  // the first to-do's row
    const auto line = shown->host->errors().waitFor(
        [](const std::string& each) { return each.starts_with("kelda-widgets: cannot open"); }, before, 10s);
    ASSERT_TRUE(line) << "nothing said about the link";
    // The link alone has 3,000,000 characters, so the line has to shorten it. The failure message
    // is cut as well, to keep the test's own output readable.
    EXPECT_LT(line->size(), 400u) << line->substr(0, 400);
}

TEST(HostileSession, AReloadWaitsForTheWriterOfGlanceJsonToClose) {
    HostSession session;
    const std::string morning = fixture("glance-morning.json");
    const std::string afternoon = fixture("glance-afternoon.json");
    const auto shown = startShowingTodos(session, morning);
    ASSERT_TRUE(shown);

    // Truncates and writes in place instead of renaming a finished file over it, so until the
    // close below the path holds an incomplete document with a writer on it.
    const int writer = ::open(session.snapshotPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::size_t half = afternoon.size() / 2;
    ASSERT_EQ(::write(writer, afternoon.data(), half), static_cast<ssize_t>(half));
    // The command must succeed while the writer still has the file open: the answer to a reload
    // does not wait for the load.
    const Completion reload = session.runTool({"reload"});
    EXPECT_EQ(reload.status, ExitStatus::exited(0)) << reload.err;
    sitOut(1500ms);  // what a reload would take to show
    EXPECT_TRUE(sameFace(session.renderedFace(todos, "light", morning), session.capture(shown->window)))
        << "the host read glance.json while it was being written";

    // Subtracted rather than halved again, so an odd size loses no byte: 1001 bytes are written as
    // 500, then 501.
    const std::size_t rest = afternoon.size() - half;
    ASSERT_EQ(::write(writer, afternoon.data() + half, rest), static_cast<ssize_t>(rest));
    ::close(writer);
    // No second reload is asked for; the writer's close has to be enough for the new face to come.
    EXPECT_TRUE(session.showsEventually(shown->window, session.renderedFace(todos, "light", afternoon), "afternoon"));
}

/// The memory `process` holds of its own (Private_Dirty), in bytes.
std::size_t privateMemory(pid_t process) {
    // The rollup sums all the process's mappings. Private dirty pages leave out those shared with
    // other processes, such as library code, which would blur the measure.
    std::ifstream rollup("/proc/" + std::to_string(process) + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line)) {
        if (line.starts_with("Private_Dirty:")) {
            // From "Private_Dirty:    1234 kB" the part after the colon is read, blanks are
            // skipped, and 1234 becomes 1,263,616 bytes.
            std::istringstream fields(line.substr(line.find(':') + 1));
            std::size_t kilobytes = 0;
            fields >> kilobytes;
            return kilobytes * 1024;
        }
    }
    // Also reached when the file cannot be opened, as for a process that has ended, so that a
    // missing figure is never taken for zero memory.
    throw std::runtime_error("no Private_Dirty for process " + std::to_string(process));
}

/// `tiny` with twelve approvals of `size` bytes each, in `letters` from `first` on: loaded whole,
/// never drawn by the to-dos widget.
std::string withBigApprovals(const std::string& tiny, std::size_t size, char first) {
    std::string items;
    // Each item repeats a letter of its own: 'a' gives a to l, 'A' gives A to L. Two snapshots
    // made this way are equally long but share no detail text.
    for (int index = 0; index < 12; ++index) {
        items += std::string(index ? "," : "") + "{\"title\": \"Approval\", \"detail\": \"" +
                 std::string(size, static_cast<char>(first + index)) + "\"}";
    }
    std::string big = tiny;
    // Replaces from this item to the end of its line, so the fixture must keep its approval on one
    // line with nothing after it that the list needs. Without the title, replace() throws.
    const auto at = big.find("{\"title\": \"Post the reel\"");
    big.replace(at, big.find('\n', at) - at, items);
    return big;
}

TEST(HostileSession, MemoryTakenByABigSnapshotIsGivenBackOnceItIsReplaced) {
    if (underSanitizer) GTEST_SKIP() << "a sanitizer's allocator keeps freed memory in quarantine; the ordinary build measures it";
    HostSession session;
    const std::string tiny = fixture("glance-morning.json");
    // Beyond what the decoder keeps its parser's buffers for, so that all a load took is let go.
    constexpr std::size_t approvalSize = 1'500'000;
    const std::string big = withBigApprovals(tiny, approvalSize, 'a');
    // Verbose, because the steps below wait for the load lines it writes.
    const auto shown = startShowingTodos(session, tiny, {"--verbose", "--scheme", "light"});
    ASSERT_TRUE(shown);
    ChildProcess& host = *shown->host;
    const std::size_t before = privateMemory(host.id());

    struct Step {
        const char* what;
        std::string snapshot;
        /// What the host may hold beyond what it held with the tiny snapshot, once it shows this one.
        std::size_t allowed;
    };
    // Twelve details of 1,500,000 bytes make a snapshot of about 18 MB. The first step allows
    // twice that, about 36 MB. The second allows about 26 MB, too little for both big snapshots at
    // once, so the first must have been let go. The last allows 4 MiB, so neither may remain.
    const Step steps[] = {
        {"a big snapshot", big, 2 * big.size()},
        {"another big one in its place", withBigApprovals(tiny, approvalSize, 'A'), big.size() + (8 << 20)},
        {"the tiny one again", tiny, 4 << 20},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::size_t lines = host.errors().count();
        session.replaceSnapshot(step.snapshot);
        ASSERT_TRUE(host.errors().waitFor(
            [](const std::string& line) { return line.ends_with(" load todos-medium snapshot"); }, lines, 30s))
            << "not loaded";
        std::size_t held = 0;
        // Polled, as memory may be given back a little after the load line. `held` keeps the last
        // reading for the check and its message.
        eventually(
            [&] {
                held = privateMemory(host.id());
                return held <= before + step.allowed;
            },
            3s);
        EXPECT_LE(held, before + step.allowed) << "before " << (before >> 10) << " KiB, now " << (held >> 10) << " KiB";
    }
}

TEST(HostileSession, SigtermEndsTheHostWithinASecondWhileASnapshotReadHangs) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a FUSE file system takes the superuser";
    HostSession session;
    session.writeHostSettings({todos});
    // Mounted before the host starts, so that its first snapshot read already meets the stall.
    const StalledFileSystem stalled(session.container(), 2048);
    if (!stalled.mounted()) GTEST_SKIP() << "no FUSE device to mount with";
    ChildProcess& host = session.startHost({"--verbose", "--scheme", "light"});
    ASSERT_TRUE(host.errors().waitFor([](const std::string& line) { return line.ends_with(" read snapshot"); }, 0, 30s))
        << host.errors().text();
    // The placeholder shows while the read hangs: the host is up and the read under way.
    ASSERT_TRUE(session.waitForWindow(todos));
    sitOut();

    const auto signalled = std::chrono::steady_clock::now();
    // Waits up to 10 s, longer than the time allowed below, so that a late end is measured instead
    // of just cut off.
    const ExitStatus status = host.stop(SIGTERM, 10s);
    const auto took = std::chrono::steady_clock::now() - signalled;
    EXPECT_EQ(status, ExitStatus::exited(0));
    EXPECT_LT(took, promptly(1s)) << "SIGTERM took "
                                  << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}

TEST(HostileSession, AnUnusableConfigFolderGivesOneLineAndTheDefaults) {
    HostSession session;
    session.replaceSnapshot(fixture("glance-morning.json"));
    auto environment = session.environment();
    // /dev/null is a device and not a folder, so nothing can be opened or created beneath it, not
    // even by the superuser.
    environment["XDG_CONFIG_HOME"] = "/dev/null/x";
    ChildProcess host(hostCommand(session, environment));
    // With no host.ini to read, the default set of five widgets has to appear.
    EXPECT_EQ(session.waitForWindowCount(5).size(), 5u) << host.errors().text();
    // Gives a second line time to come before the lines are counted.
    sitOut();
    const std::vector<std::string> lines = host.errors().lines();
    ASSERT_EQ(lines.size(), 1u) << host.errors().text();
    EXPECT_TRUE(lines[0].starts_with("kelda-widgets: /dev/null/x/kelda-widgets: ")) << lines[0];
    EXPECT_EQ(host.stop(SIGTERM), ExitStatus::exited(0));
}

TEST(HostileSession, AWidgetAnotherClientUnmapsComesBackOnReloadOrSighup) {
    struct Case {
        const char* what;
        std::function<void(HostSession&, ChildProcess&)> ask;
    };
    const Case cases[] = {
        {"reload", [](HostSession& session, ChildProcess&) { EXPECT_EQ(session.runTool({"reload"}).status, ExitStatus::exited(0)); }},
        {"SIGHUP", [](HostSession&, ChildProcess& host) { ::kill(host.id(), SIGHUP); }},
    };
    // Both cases share one host, so the second begins with the window the first brought back.
    HostSession session;
    const auto shown = startShowingTodos(session, fixture("glance-morning.json"));
    ASSERT_TRUE(shown);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // Uses the id from the start in both cases, so the second relies on the host having mapped
        // the same window again. With --sync, xdotool returns once the window is unmapped.
        xdotool(session.display(), {"windowunmap", "--sync", std::to_string(shown->window.id)});
        ASSERT_TRUE(session.waitUntilGone(todos.role())) << "the window stayed mapped";
        each.ask(session, *shown->host);
        const auto back = session.waitForWindow(todos, 10s);
        ASSERT_TRUE(back) << "the widget did not come back";
        EXPECT_EQ(back->geometry, shown->window.geometry);
    }
}

/// The processor time `process` has taken, in clock ticks.
long processorTicks(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The second field is the program's name in parentheses and may itself hold blanks or
    // parentheses, so the split starts after the last ')'. Skipping ") " leaves the state, field
    // 3, as the first one read.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long user = 0, system = 0;
    for (int index = 3; fields >> field; ++index) {
        // Fields 14 and 15 are the time spent in user mode and in the kernel; both count, as a
        // spinning loop may spend its time in either.
        if (index == 14) user = std::stol(field);
        if (index == 15) {
            system = std::stol(field);
            break;
        }
    }
    return user + system;
}

TEST(HostileSession, AWallClockPastTwentyTwoSixtyTwoLeavesTheHostIdle) {
    const std::filesystem::path faketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
    if (!std::filesystem::exists(faketime)) GTEST_SKIP() << "libfaketime is not installed";
    if (underSanitizer) GTEST_SKIP() << "a sanitizer's runtime must be the first library loaded, before any preloaded one";
    HostSession session;
    session.writeHostSettings({todos});
    session.replaceSnapshot(fixture("glance-morning.json"));
    auto environment = session.environment();
    // Set in a copy of the environment that goes to the host alone, so the test's own clock and
    // waits stay true.
    environment["LD_PRELOAD"] = faketime.string();
    // Past 2262-04-11 23:47:16 UTC, where nanoseconds since 1970 overflow 64 bits.
    environment["FAKETIME"] = "@2263-01-01 00:00:00";
    ChildProcess host(hostCommand(session, environment));
    const auto window = session.waitForWindow(todos);
    ASSERT_TRUE(window) << host.errors().text();
    EXPECT_TRUE(session.showsEventually(*window, session.renderedFace(todos, "light", fixture("glance-morning.json")),
                                        "morning"));
    // Taken after the face is up, so that the work of starting is not counted as idling.
    const long before = processorTicks(host.id());
    sitOut(2s);
    const long taken = processorTicks(host.id()) - before;
    // An idle host wakes a few times; one that re-arms its alarm in the past spins a core.
    EXPECT_LT(taken, ::sysconf(_SC_CLK_TCK) / 5) << taken << " ticks in two seconds";
    // A host that was merely stuck would look idle as well, so it must still notice and show a new
    // snapshot.
    session.replaceSnapshot(fixture("glance-afternoon.json"));
    EXPECT_TRUE(session.showsEventually(*window, session.renderedFace(todos, "light", fixture("glance-afternoon.json")),
                                        "afternoon"));
    EXPECT_EQ(host.stop(SIGTERM), ExitStatus::exited(0));
}

}  // namespace
}  // namespace kelda
