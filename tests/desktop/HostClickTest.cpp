// Clicks on the host's windows, made with the real pointer, open what `click` reports for that
// point in the default application for the URL's scheme: one argument, never through a shell.
#include <gtest/gtest.h>

#include "desktop/support/Eventually.hpp"
#include "desktop/support/HostSession.hpp"

namespace kelda {
namespace {

using namespace testing;
using namespace std::chrono_literals;

const PlacedWidget todos{"todos", "medium", "top-left", 16, 16};
const PlacedWidget nextUp{"next-up", "medium", "top-left", 16, 220};

/// The URL `click` reports at (x, y) points of `widget`'s tile, from the session's container.
std::string reportedUrl(const HostSession& session, const PlacedWidget& widget, double x, double y) {
    const Completion done = session.runTool({"click", widget.widget, "--family", widget.family, "--at",
                                             std::to_string(x) + "," + std::to_string(y)});
    EXPECT_EQ(done.status, ExitStatus::exited(0)) << done.err;
    return done.out.substr(0, done.out.find('\n'));
}

/// A host and its windows by role.
struct Shown {
    ChildProcess& host;
    std::map<std::string, WindowInfo> windows;
};

/// A host showing `snapshot`'s to-dos and next meeting, both medium, once both windows show them.
Shown startShowing(HostSession& session, const std::string& snapshot) {
    session.writeHostSettings({todos, nextUp});
    session.replaceSnapshot(snapshot);
    ChildProcess& host = session.startHost({"--scheme", "light"});
    std::map<std::string, WindowInfo> windows;
    for (const PlacedWidget& widget : {todos, nextUp}) {
        const auto window = session.waitForWindow(widget);
        if (!window) {
            ADD_FAILURE() << "no window " << widget.role();
            continue;
        }
        EXPECT_TRUE(session.showsEventually(*window, session.renderedFace(widget, "light", snapshot), widget.role()));
        windows.emplace(widget.role(), *window);
    }
    return {host, windows};
}

TEST(HostClicks, OpenTheRowTheButtonOrTheWidgetUrlInTheDefaultApplication) {
    HostSession session;
    const auto [host, windows] = startShowing(session, fixture("glance-morning.json"));
    ASSERT_EQ(windows.size(), 2u);

    struct Case {
        const char* what;
        PlacedWidget widget;
        double x, y;
        const char* url;
    };
    const Case cases[] = {
        {"a to-do row", todos, 100, 45, "kelda:///todos/1"},
        {"the Join button", nextUp, 40, 131, "https://meet.example/abc"},
        {"empty space of the to-dos", todos, 200, 150, "kelda:///todos"},
        {"a to-do row without a link of its own", todos, 100, 65, "kelda:///home"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        ASSERT_EQ(reportedUrl(session, each.widget, each.x, each.y), each.url) << "the point is not where it should be";
        session.click(windows.at(each.widget.role()), each.x, each.y);
        const auto call = session.recorder().waitForNewCall(10s);
        ASSERT_TRUE(call) << "no application was started";
        EXPECT_EQ(*call, std::vector<std::string>{each.url});
    }
    sitOut();  // for a stray second launch
    EXPECT_EQ(session.recorder().callCount(), std::size(cases));
}

TEST(HostClicks, ShellSyntaxInALinkReachesTheApplicationAsItStands) {
    HostSession session;
    // Characters a URL may hold that a shell would act on: each command would leave a file behind.
    const std::string trap = session.folder().string() + "/evaluated";
    const std::string href = "/todos/1;touch$IFS" + trap + "-a;$(touch$IFS" + trap + "-b)&touch$IFS" + trap + "-c'#x";
    std::string snapshot = fixture("glance-morning.json");
    const std::string plainHref = "\"href\": \"/todos/1\"";
    snapshot.replace(snapshot.find(plainHref), plainHref.size(), "\"href\": \"" + href + "\"");
    const auto [host, windows] = startShowing(session, snapshot);
    ASSERT_EQ(windows.size(), 2u);

    const std::string url = "kelda://" + href;
    ASSERT_EQ(reportedUrl(session, todos, 100, 45), url);
    session.click(windows.at(todos.role()), 100, 45);
    const auto call = session.recorder().waitForNewCall(10s);
    ASSERT_TRUE(call) << "no application was started";
    EXPECT_EQ(*call, std::vector<std::string>{url});
    sitOut();  // for a command run in the background to leave its file
    for (const char* suffix : {"-a", "-b", "-c"}) EXPECT_FALSE(std::filesystem::exists(trap + suffix)) << suffix;
}

TEST(HostClicks, WithoutAnApplicationForTheSchemeOneLineSaysSoAndTheHostGoesOn) {
    HostSession session({.handledSchemes = {"https"}});
    const auto [host, windows] = startShowing(session, fixture("glance-morning.json"));
    ASSERT_EQ(windows.size(), 2u);
    const std::size_t before = host.errors().count();

    session.click(windows.at(todos.role()), 100, 45);
    const auto line = host.errors().waitFor([](const std::string&) { return true; }, before, 10s);
    ASSERT_TRUE(line) << "nothing said that kelda:///todos/1 has no application";
    sitOut();  // for a second line that should not come
    EXPECT_EQ(host.errors().count(), before + 1) << host.errors().text();
    EXPECT_EQ(session.recorder().callCount(), 0u);

    session.click(windows.at(nextUp.role()), 40, 131);
    const auto call = session.recorder().waitForNewCall(10s);
    ASSERT_TRUE(call) << "the host no longer opens links";
    EXPECT_EQ(*call, std::vector<std::string>{"https://meet.example/abc"});
}

}  // namespace
}  // namespace kelda
