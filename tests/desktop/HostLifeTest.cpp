// The host's life as a process: it ends cleanly on a signal, reloads when asked over D-Bus or when
// a second host hands over to it, answers the call that started it by D-Bus activation, and refuses
// a bad host.ini or a missing display in one line; and `make run`'s host on a desktop session.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "desktop/support/Eventually.hpp"
#include "desktop/support/FileChanges.hpp"
#include "desktop/support/HostSession.hpp"
#include "kelda/BuildSettings.hpp"

namespace kelda {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// The To-dos window is 364 pixels wide when medium, so at x=16 it ends at 380 and leaves 20 pixels
// before the next meeting at x=400. Neither covers the other, and each can be captured and
// compared by itself.
const PlacedWidget todos{"todos", "medium", "top-left", 16, 16};
const PlacedWidget nextUp{"next-up", "small", "top-left", 400, 16};

/// A host showing the morning snapshot with `widgets` placed, each window found.
class ReloadingHost : public ::testing::Test {
protected:
    // The order of `widgets` sets the index used everywhere after: windows[i] is the window of
    // placed[i]. The ASSERTs here end only this helper, not the test that called it, so callers
    // wrap it in ASSERT_NO_FATAL_FAILURE; otherwise a test would go on and index windows that were
    // never found.
    void start(const std::vector<PlacedWidget>& widgets) {
        placed = widgets;
        session.writeHostSettings(widgets);
        // Settings and snapshot are both in place before the host starts, so its first drawing can
        // already be the morning one.
        session.replaceSnapshot(morning);
        host = &session.startHost({"--verbose", "--scheme", "light"});
        for (const PlacedWidget& widget : widgets) {
            const auto window = session.waitForWindow(widget);
            ASSERT_TRUE(window) << "no window " << widget.role();
            windows.push_back(*window);
            // The morning face has to be on the screen before a test changes the snapshot. A host
            // still busy with its first drawing could read the afternoon by itself, and that would
            // pass for a reload.
            ASSERT_TRUE(session.showsEventually(*window, face(widget, morning), widget.role() + "-morning"));
        }
    }

    // The scheme must stay the one `start` passes to the host, or no capture would match.
    Picture face(const PlacedWidget& widget, const std::string& snapshot) const {
        return session.renderedFace(widget, "light", snapshot);
    }

    /// Puts the afternoon snapshot in place unseen, and checks that the windows indeed did not see it.
    void rewriteUnseen() {
        writeBehindTheWatch(session.snapshotPath(), session.folder(), afternoon);
        sitOut(1s);  // what noticing the change would take
        // Every window is checked, since one that had already turned to the afternoon would make
        // the later wait for that face succeed without any reload.
        for (std::size_t index = 0; index < windows.size(); ++index) {
            ASSERT_TRUE(sameFace(face(placed[index], morning), session.capture(windows[index])))
                << windows[index].role << " showed a write made through another name of glance.json; "
                << "this test cannot tell a reload from that";
        }
    }

    HostSession session;
    const std::string morning = fixture("glance-morning.json");
    const std::string afternoon = fixture("glance-afternoon.json");
    std::vector<PlacedWidget> placed;
    std::vector<WindowInfo> windows;
    // Null until `start` has run. The handover test still uses it after a second startHost, so the
    // reference that call returned has to outlive further starts.
    ChildProcess* host = nullptr;
};

TEST_F(ReloadingHost, TheReloadCommandReloadsOneWidgetOrAll) {
    ASSERT_NO_FATAL_FAILURE(start({todos, nextUp}));
    ASSERT_NO_FATAL_FAILURE(rewriteUnseen());

    const Completion one = session.runTool({"reload", "todos"});
    EXPECT_EQ(one.status, ExitStatus::exited(0)) << one.err;
    // windows[0] is the To-dos and windows[1] the next meeting, in the order given to `start`.
    EXPECT_TRUE(session.showsEventually(windows[0], face(todos, afternoon), "todos-after-reload-todos"));
    sitOut(1s);  // what the next meeting would take to reload too
    EXPECT_TRUE(sameFace(face(nextUp, morning), session.capture(windows[1])))
        << "reloading the to-dos reloaded the next meeting too";

    const Completion all = session.runTool({"reload"});
    EXPECT_EQ(all.status, ExitStatus::exited(0)) << all.err;
    // Only the next meeting is looked at: it still showed the morning a moment ago, so its change
    // must come from this second command. The To-dos already showed the afternoon and would prove
    // nothing.
    EXPECT_TRUE(session.showsEventually(windows[1], face(nextUp, afternoon), "next-up-after-reload"));
}

TEST_F(ReloadingHost, ASecondHostHandsOverToTheRunningOneWhichReloads) {
    ASSERT_NO_FATAL_FAILURE(start({todos}));
    ASSERT_NO_FATAL_FAILURE(rewriteUnseen());

    // The second host gets the same session, and so the same bus and settings. It should exit with
    // 0 by itself, leaving the first one running and its single window alone on the screen.
    ChildProcess& second = session.startHost({"--scheme", "light"});
    const auto status = second.waitForExit(30s);
    ASSERT_TRUE(status) << "the second host still runs; it said: " << second.errors().text();
    EXPECT_EQ(*status, ExitStatus::exited(0)) << second.errors().text();
    EXPECT_TRUE(host->running());
    EXPECT_TRUE(session.showsEventually(windows[0], face(todos, afternoon), "todos-after-handover"));
    EXPECT_EQ(session.hostWindows().size(), 1u);
}

TEST(HostReload, WithoutAHostTheReloadAndFocusCommandsSayNoneRunsInOneLine) {
    HostSession session;
    for (const auto& arguments : {std::vector<std::string>{"reload"}, std::vector<std::string>{"reload", "todos"},
                                  std::vector<std::string>{"focus"}, std::vector<std::string>{"focus", "todos"}}) {
        SCOPED_TRACE(arguments.size() == 1 ? arguments[0] + " any" : arguments[0] + " one widget");
        const Completion done = session.runTool(arguments, 30s);
        EXPECT_EQ(done.status, ExitStatus::exited(1));
        EXPECT_EQ(done.errorLines.size(), 1u) << done.err;
        EXPECT_EQ(done.out, "");
    }
}

/// Calls `method` of `interface` at `destination` with `arguments` through `gdbus call`, on the
/// session's bus, which starts the destination to answer when it can.
Completion gdbusCall(const HostSession& session, const std::string& destination, const std::string& interface,
                     const std::string& method, const std::vector<std::string>& arguments = {}) {
    // The object path is the interface name with slashes for dots: org.freedesktop.DBus becomes
    // /org/freedesktop/DBus. The helper therefore only suits services that follow this convention.
    std::string path = "/" + interface;
    std::replace(path.begin(), path.end(), '.', '/');
    std::vector<std::string> command = {"/usr/bin/gdbus", "call", "--session", "--dest", destination,
                                        "--object-path", path, "--method", interface + "." + method};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runToCompletion({command, session.environment()}, 60s);
}

TEST(HostLife, StartedByDBusActivationForAMethodAnswersThatCall) {
    const std::string id = std::string(hostBundleIdentifier) + ".Widgets";
    const std::string morning = fixture("glance-morning.json");
    const std::vector<std::vector<std::string>> calls = {{"ReloadTimelines", "todos"}, {"ReloadAllTimelines"}};
    for (const auto& call : calls) {
        SCOPED_TRACE(call.front());
        HostSession session;
        session.writeHostSettings({todos});
        session.replaceSnapshot(morning);
        session.makeHostActivatable();

        // The first entry is the method and the rest its arguments, so ReloadAllTimelines passes
        // an empty list. No host was started before this, so the call itself has to bring one up.
        // gdbus prints a reply without values as "()".
        const Completion answer = gdbusCall(session, id, id, call.front(), {call.begin() + 1, call.end()});
        EXPECT_EQ(answer.status, ExitStatus::exited(0)) << answer.err;
        EXPECT_EQ(answer.out, "()\n");
        const auto window = session.waitForWindow(todos);
        ASSERT_TRUE(window) << "the bus started no host";
        EXPECT_TRUE(session.showsEventually(*window, session.renderedFace(todos, "light", morning), "todos-activated"));

        // The bus's child, not ours: ended through its process id, and gone once its windows are.
        const Completion owner =
            gdbusCall(session, "org.freedesktop.DBus", "org.freedesktop.DBus", "GetConnectionUnixProcessID", {id});
        unsigned pid = 0;
        // gdbus prints the reply as, say, "(uint32 4711,)", from which one number is read. This
        // has to be an ASSERT: with pid left at 0, the kill below would signal the test's own
        // process group.
        ASSERT_EQ(std::sscanf(owner.out.c_str(), "(uint32 %u,)", &pid), 1) << owner.out << owner.err;
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
        EXPECT_TRUE(session.waitUntilGone(todos.role()));
    }
}

TEST(MakeRun, OnADesktopWithoutASnapshotShowsTheSampleDayAndSaysHowToShowOnesOwn) {
    HostSession session;
    // With the whole container gone there is neither a host.ini nor a snapshot to find.
    std::filesystem::remove_all(session.container());
    auto environment = session.environment();
    environment["KELDA_CONTAINER"] = session.container().string();
    // Three steps up from the tool: /build/a/b/tool gives /build, the folder the script expects as
    // its argument.
    const std::filesystem::path build = std::filesystem::path(toolPath()).parent_path().parent_path().parent_path();
    const std::filesystem::path script = std::filesystem::path(KELDA_TEST_DATA) / ".." / ".." / "scripts" /
                                         "show-desktop.sh";
    // The interrupt at the end goes to the process group numbered run.id(), so the child has to be
    // the leader of its own group.
    ChildProcess run({{"/bin/bash", script.string(), build.string()}, environment});

    // Without host.ini the five widgets stand in a column; no data widget shows the signed-out face.
    const std::vector<WindowInfo> windows = session.waitForWindowCount(5);
    ASSERT_EQ(windows.size(), 5u) << run.errors().text();
    // Without this pause a window not yet drawn would differ from the signed-out face too, and the
    // check below would pass for the wrong reason.
    sitOut(1s);  // what drawing the first faces would take
    for (const WindowInfo& window : windows) {
        if (window.role.starts_with("ask-")) continue;
        SCOPED_TRACE(window.role);
        // The last dash parts widget from family, because a widget's name can hold dashes itself:
        // "next-up-small" gives "next-up" and "small".
        const std::size_t dash = window.role.rfind('-');
        const PlacedWidget widget{window.role.substr(0, dash), window.role.substr(dash + 1)};
        EXPECT_FALSE(sameFace(session.renderedFace(widget, "light", std::nullopt), session.capture(window)));
    }
    EXPECT_TRUE(run.output().waitFor(
        [](const std::string& line) { return line.find("--container DIR host") != std::string::npos; }, 0, 10s))
        << run.output().text();
    EXPECT_EQ(run.errors().text(), "");

    // Ctrl+C reaches the whole foreground job: the host ends, and the script after it.
    ::kill(-run.id(), SIGINT);
    const auto status = run.waitForExit(10s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, ExitStatus::exited(0)) << run.errors().text();
}

TEST(HostLife, EndsCleanlyOnSigintAndSigterm) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(::strsignal(signal));
        HostSession session;
        session.writeHostSettings({todos});
        ChildProcess& host = session.startHost();
        ASSERT_TRUE(session.waitForWindow(todos));
        // A status of exited(0) means the host caught the signal and returned by itself; a process
        // killed by the signal would report that instead.
        EXPECT_EQ(host.stop(signal), ExitStatus::exited(0)) << host.errors().text();
        EXPECT_TRUE(session.waitForWindowCount(0, 10s).empty());
    }
}

TEST(HostLife, WithoutADisplayOneLineAndExit1) {
    HostSession session;
    session.writeHostSettings({todos});
    auto environment = session.environment();
    // The settings are valid, so the missing display is the one thing left for the host to
    // complain about.
    environment.erase("DISPLAY");
    const Completion done = runToCompletion(
        {{toolPath(), "--container", session.container().string(), "host"}, environment}, 30s);
    EXPECT_EQ(done.status, ExitStatus::exited(1));
    EXPECT_EQ(done.errorLines.size(), 1u) << done.err;
}

TEST(HostLife, ABadHostIniIsOneLineNamingFileLineGroupAndKeyAndExit2) {
    HostSession session;
    struct Case {
        const char* fixture;
        const char* place;
        /// Whether it lies where the host looks without --config.
        bool atDefaultPath;
    };
    const Case cases[] = {
        {"reject-unknown-kind.ini", ":2: [clock] kind", false},
        {"reject-family-not-offered.ini", ":3: [ask] family", false},
        {"reject-x-not-a-number.ini", ":3: [todos] x", false},
        {"reject-unknown-scheme.ini", ":2: [host] scheme", false},
        {"reject-unknown-anchor.ini", ":3: [todos] anchor", true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.fixture);
        const auto fixturePath = std::filesystem::path(KELDA_TEST_DATA) / "data" / each.fixture;
        std::vector<std::string> arguments = {"host"};
        auto path = fixturePath;
        if (each.atDefaultPath) {
            // The message is then expected to name the session's host.ini, not the fixture it was
            // copied from.
            path = session.hostSettingsPath();
            std::filesystem::create_directories(path.parent_path());
            std::filesystem::copy_file(fixturePath, path, std::filesystem::copy_options::overwrite_existing);
        } else {
            arguments.insert(arguments.end(), {"--config", path.string()});
        }
        const Completion done = session.runTool(arguments, 30s);
        EXPECT_EQ(done.status, ExitStatus::exited(2));
        // Must stop here on a mismatch, since the next line reads errorLines[0].
        ASSERT_EQ(done.errorLines.size(), 1u) << done.err;
        EXPECT_NE(done.errorLines[0].find(path.string() + each.place), std::string::npos) << done.errorLines[0];
    }
    EXPECT_TRUE(session.hostWindows().empty());
}

}  // namespace
}  // namespace kelda
