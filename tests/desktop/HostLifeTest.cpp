// The host's life as a process: it ends cleanly on a signal, reloads when asked over D-Bus or when
// a second host hands over to it, and refuses a bad host.ini or a missing display in one line.
#include <gtest/gtest.h>

#include <cstring>

#include "desktop/support/Eventually.hpp"
#include "desktop/support/FileChanges.hpp"
#include "desktop/support/HostSession.hpp"

namespace kelda {
namespace {

using namespace testing;
using namespace std::chrono_literals;

const PlacedWidget todos{"todos", "medium", "top-left", 16, 16};
const PlacedWidget nextUp{"next-up", "small", "top-left", 400, 16};

/// A host showing the morning snapshot with `widgets` placed, each window found.
class ReloadingHost : public ::testing::Test {
protected:
    void start(const std::vector<PlacedWidget>& widgets) {
        placed = widgets;
        session.writeHostSettings(widgets);
        session.replaceSnapshot(morning);
        host = &session.startHost({"--verbose", "--scheme", "light"});
        for (const PlacedWidget& widget : widgets) {
            const auto window = session.waitForWindow(widget);
            ASSERT_TRUE(window) << "no window " << widget.role();
            windows.push_back(*window);
            ASSERT_TRUE(session.showsEventually(*window, face(widget, morning), widget.role() + "-morning"));
        }
    }

    Picture face(const PlacedWidget& widget, const std::string& snapshot) const {
        return session.renderedFace(widget, "light", snapshot);
    }

    /// Puts the afternoon snapshot in place unseen, and checks that the windows indeed did not see it.
    void rewriteUnseen() {
        writeBehindTheWatch(session.snapshotPath(), session.folder(), afternoon);
        sitOut(1s);  // what noticing the change would take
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
    ChildProcess* host = nullptr;
};

TEST_F(ReloadingHost, TheReloadCommandReloadsOneWidgetOrAll) {
    ASSERT_NO_FATAL_FAILURE(start({todos, nextUp}));
    ASSERT_NO_FATAL_FAILURE(rewriteUnseen());

    const Completion one = session.runTool({"reload", "todos"});
    EXPECT_EQ(one.status, ExitStatus::exited(0)) << one.err;
    EXPECT_TRUE(session.showsEventually(windows[0], face(todos, afternoon), "todos-after-reload-todos"));
    sitOut(1s);  // what the next meeting would take to reload too
    EXPECT_TRUE(sameFace(face(nextUp, morning), session.capture(windows[1])))
        << "reloading the to-dos reloaded the next meeting too";

    const Completion all = session.runTool({"reload"});
    EXPECT_EQ(all.status, ExitStatus::exited(0)) << all.err;
    EXPECT_TRUE(session.showsEventually(windows[1], face(nextUp, afternoon), "next-up-after-reload"));
}

TEST_F(ReloadingHost, ASecondHostHandsOverToTheRunningOneWhichReloads) {
    ASSERT_NO_FATAL_FAILURE(start({todos}));
    ASSERT_NO_FATAL_FAILURE(rewriteUnseen());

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

TEST(HostLife, EndsCleanlyOnSigintAndSigterm) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(::strsignal(signal));
        HostSession session;
        session.writeHostSettings({todos});
        ChildProcess& host = session.startHost();
        ASSERT_TRUE(session.waitForWindow(todos));
        EXPECT_EQ(host.stop(signal), ExitStatus::exited(0)) << host.errors().text();
        EXPECT_TRUE(session.waitForWindowCount(0, 10s).empty());
    }
}

TEST(HostLife, WithoutADisplayOneLineAndExit1) {
    HostSession session;
    session.writeHostSettings({todos});
    auto environment = session.environment();
    environment.erase("DISPLAY");
    const Completion done = runToCompletion(
        {{toolPath(), "--container", session.container().string(), "host"}, environment}, 30s);
    EXPECT_EQ(done.status, ExitStatus::exited(1));
    EXPECT_EQ(done.errorLines.size(), 1u) << done.err;
}

TEST(HostLife, ABadHostIniIsOneLineNamingFileGroupAndKeyAndExit2) {
    HostSession session;
    struct Case {
        const char* fixture;
        const char* place;
        /// Whether it lies where the host looks without --config.
        bool atDefaultPath;
    };
    const Case cases[] = {
        {"reject-unknown-kind.ini", "[clock] kind", false},
        {"reject-family-not-offered.ini", "[ask] family", false},
        {"reject-x-not-a-number.ini", "[todos] x", false},
        {"reject-unknown-scheme.ini", "[host] scheme", false},
        {"reject-unknown-anchor.ini", "[todos] anchor", true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.fixture);
        const auto fixturePath = std::filesystem::path(KELDA_TEST_DATA) / "data" / each.fixture;
        std::vector<std::string> arguments = {"host"};
        auto path = fixturePath;
        if (each.atDefaultPath) {
            path = session.hostSettingsPath();
            std::filesystem::create_directories(path.parent_path());
            std::filesystem::copy_file(fixturePath, path, std::filesystem::copy_options::overwrite_existing);
        } else {
            arguments.insert(arguments.end(), {"--config", path.string()});
        }
        const Completion done = session.runTool(arguments, 30s);
        EXPECT_EQ(done.status, ExitStatus::exited(2));
        ASSERT_EQ(done.errorLines.size(), 1u) << done.err;
        EXPECT_NE(done.errorLines[0].find(path.string()), std::string::npos) << done.errorLines[0];
        EXPECT_NE(done.errorLines[0].find(each.place), std::string::npos) << done.errorLines[0];
    }
    EXPECT_TRUE(session.hostWindows().empty());
}

}  // namespace
}  // namespace kelda
