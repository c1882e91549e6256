// What a screen reader finds of the host's windows on the accessibility bus, read with the AT-SPI
// client library the way it reads them, and the keyboard's way through the links: Tab, Enter,
// Escape and the focus ring drawn over the tile.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include "desktop/support/DesktopInput.hpp"
#include "desktop/support/Eventually.hpp"
#include "desktop/support/HostSession.hpp"

namespace kelda {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using nlohmann::json;

const PlacedWidget todos{"todos", "medium", "top-left", 16, 16};
/// A second window, for the keyboard to go to.
const PlacedWidget ask{"ask", "small", "top-left", 16, 220};
/// The to-dos' gallery name, which names its window.
constexpr const char* todosName = "To-dos";
/// The window's whole name over both snapshots, the header's count after the gallery name.
constexpr const char* todosWindowName = "To-dos, 3 due today";

/// The sample day with a URL of its own for each of its three to-dos: kelda:///todos/1, /2 and /3.
std::string numberedSampleDay(const HostSession& session) {
    const Completion done = session.runTool({"inspect", "--sample"});
    if (done.status != ExitStatus::exited(0)) throw std::runtime_error("inspect --sample failed: " + done.err);
    json day = json::parse(done.out);
    json& items = day["glance"]["todos"]["items"];
    for (std::size_t index = 0; index < items.size(); ++index) {
        items[index]["href"] = "/todos/" + std::to_string(index + 1);
    }
    return day.dump();
}

/// What a screen reader reads of the to-dos over the numbered sample day.
const std::vector<std::string> sampleDayReadOut = {
    R"(label "DUE TODAY")",
    R"(label "3")",
    R"(link "Call the lab about the invoice, 10:30 AM" jump kelda:///todos/1)",
    R"(link "Review the August numbers" jump kelda:///todos/2)",
    R"(link "Send Piet the scripts, 4:00 PM" jump kelda:///todos/3)",
};

/// What a screen reader reads of the to-dos over glance-afternoon.json.
const std::vector<std::string> afternoonReadOut = {
    R"(label "DUE TODAY")",
    R"(label "3")",
    R"(link "Book the venue, 4:00 PM" jump kelda:///todos/5)",
    R"(link "Sign the lease, 5:15 PM" jump kelda:///todos/6)",
    R"(link "Water the plants" jump kelda:///home)",
};

Command probeCommand(const HostSession& session, const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {KELDA_ACCESSIBILITY_PROBE};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return {command, session.environment()};
}

/// Whether an accessible is named `name`, alone or followed by its summary ("To-dos, 3 due today").
bool namedAfter(const json& accessible, const std::string& name) {
    const std::string named = accessible["name"];
    return named == name || named.starts_with(name + ", ");
}

/// The window named `name` as a screen reader finds it now; null when the host offers none.
json accessibleWindow(const HostSession& session, const std::string& name) {
    const Completion done = runToCompletion(probeCommand(session, {"tree"}), 30s);
    if (done.status != ExitStatus::exited(0)) return nullptr;
    for (const json& window : json::parse(done.out)) {
        if (namedAfter(window, name)) return window;
    }
    return nullptr;
}

/// An accessible object's actions, each as its name and description.
std::vector<std::string> actionsOf(const json& accessible) {
    std::vector<std::string> actions;
    for (const json& action : accessible["actions"]) {
        actions.push_back(action["name"].get<std::string>() + " " + action["description"].get<std::string>());
    }
    return actions;
}

/// What a screen reader reads of a window's children: each one's role, name and actions.
std::vector<std::string> readOut(const json& window) {
    std::vector<std::string> lines;
    if (window.is_null()) return lines;
    for (const json& child : window["children"]) {
        std::string line = child["role"].get<std::string>() + " \"" + child["name"].get<std::string>() + "\"";
        for (const std::string& action : actionsOf(child)) line += " " + action;
        lines.push_back(line);
    }
    return lines;
}

/// The window named `name` once its children read as `expected`, else as last read after `timeout`.
json waitForReadOut(const HostSession& session, const std::string& name, const std::vector<std::string>& expected,
                    std::chrono::milliseconds timeout = 20s) {
    json window;
    eventually(
        [&] {
            window = accessibleWindow(session, name);
            return readOut(window) == expected;
        },
        timeout);
    return window;
}

bool hasState(const json& accessible, const std::string& state) {
    const auto& states = accessible["states"];
    return std::find(states.begin(), states.end(), state) != states.end();
}

/// Where a child of a window lies in it, in points from its top-left corner.
struct Frame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

/// Where `child` lies in `window`, from the screen extents the tree gives.
Frame frameInWindow(const json& window, const json& child) {
    const auto at = [](const json& accessible, int index) { return accessible["extents"][index].get<double>(); };
    return {at(child, 0) - at(window, 0), at(child, 1) - at(window, 1), at(child, 2), at(child, 3)};
}

/// Does the first action of the window named `name`, or of its child at `child`.
::testing::AssertionResult act(const HostSession& session, const std::string& name, std::optional<int> child) {
    std::vector<std::string> arguments = {"act", name};
    if (child) arguments.push_back(std::to_string(*child));
    const Completion done = runToCompletion(probeCommand(session, arguments), 30s);
    if (done.status == ExitStatus::exited(0)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the action failed: " << done.err;
}

/// The probe listening for `events`, once the host hears of it.
std::unique_ptr<ChildProcess> listenFor(const HostSession& session, const std::vector<std::string>& events) {
    std::vector<std::string> arguments = {"listen"};
    arguments.insert(arguments.end(), events.begin(), events.end());
    auto listener = std::make_unique<ChildProcess>(probeCommand(session, arguments));
    if (!listener->output().waitFor([](const std::string& line) { return line == "ready"; }, 0, 30s)) {
        throw std::runtime_error("the probe does not listen: " + listener->errors().text());
    }
    // The registry tells the host of a new listener in its own time, and nothing outside the host
    // shows when it has heard: what comes before goes unheard. No condition to wait on, so a span.
    sitOut();
    return listener;
}

/// Whether `listener` heard, from its line `from` on, an event of `type` from the object named
/// `source`, with `detail` as its first detail when given; waits up to ten seconds.
bool heard(const ChildProcess& listener, const std::string& type, const std::string& source,
           std::optional<int> detail = std::nullopt, std::size_t from = 0) {
    return listener.output()
        .waitFor(
            [&](const std::string& line) {
                const json event = json::parse(line, nullptr, false);
                return event.is_object() && event["type"] == type && event["source"] == source &&
                       (!detail || event["detail1"] == *detail);
            },
            from, 10s)
        .has_value();
}

/// Gives `window` the keyboard, as the window manager's switching does.
void giveKeyboard(HostSession& session, const WindowInfo& window) {
    xdotool(session.display(), {"windowfocus", "--sync", std::to_string(window.id)});
}

/// A host showing `snapshot` in the to-dos and the Ask windows, both read off the bus.
class HostAccessibility : public ::testing::Test {
protected:
    void start(std::optional<std::string> snapshot, const std::vector<std::string>& hostArguments = {}) {
        session.writeHostSettings({todos, ask});
        if (snapshot) session.replaceSnapshot(*snapshot);
        session.startHost(hostArguments);
        for (const PlacedWidget& widget : {todos, ask}) {
            const auto window = session.waitForWindow(widget);
            ASSERT_TRUE(window) << "no window " << widget.role();
            windows.emplace(widget.role(), *window);
        }
    }

    HostSession session{{.accessibility = true}};
    std::map<std::string, WindowInfo> windows;
};

TEST_F(HostAccessibility, TheToDosReadInOrderAndEachLinkOpensByItsActionAndWhereItLies) {
    ASSERT_NO_FATAL_FAILURE(start(numberedSampleDay(session)));
    const json window = waitForReadOut(session, todosName, sampleDayReadOut);
    ASSERT_EQ(readOut(window), sampleDayReadOut);
    EXPECT_EQ(window["role"], "frame");
    EXPECT_EQ(window["name"], todosWindowName) << "named with the header's count";
    EXPECT_EQ(actionsOf(window), std::vector<std::string>{"jump kelda:///todos"}) << "the default action";
    const WindowInfo& shown = windows.at(todos.role());
    EXPECT_EQ((std::vector<int>{shown.geometry.x, shown.geometry.y, shown.geometry.width, shown.geometry.height}),
              window["extents"].get<std::vector<int>>());

    for (int index = 0; index < static_cast<int>(window["children"].size()); ++index) {
        const json& child = window["children"][static_cast<std::size_t>(index)];
        SCOPED_TRACE(child["name"].get<std::string>());
        EXPECT_TRUE(hasState(child, "showing"));
        EXPECT_EQ(hasState(child, "focusable"), child["role"] == "link");
        if (child["role"] != "link") continue;
        const std::string url = child["actions"][0]["description"];
        ASSERT_TRUE(act(session, todosName, index));
        auto call = session.recorder().waitForNewCall(10s);
        ASSERT_TRUE(call) << "the action opened nothing";
        EXPECT_EQ(*call, std::vector<std::string>{url});
        // Where the tree says it lies is where a click opens it.
        const Frame frame = frameInWindow(window, child);
        session.click(shown, frame.x + frame.width / 2, frame.y + frame.height / 2);
        call = session.recorder().waitForNewCall(10s);
        ASSERT_TRUE(call) << "the click opened nothing";
        EXPECT_EQ(*call, std::vector<std::string>{url});
    }
    ASSERT_TRUE(act(session, todosName, std::nullopt));
    const auto call = session.recorder().waitForNewCall(10s);
    ASSERT_TRUE(call) << "the default action opened nothing";
    EXPECT_EQ(*call, std::vector<std::string>{"kelda:///todos"});
}

TEST_F(HostAccessibility, ANewSnapshotGivesANewTreeAndTheScreenReaderIsTold) {
    ASSERT_NO_FATAL_FAILURE(start(numberedSampleDay(session)));
    ASSERT_EQ(readOut(waitForReadOut(session, todosName, sampleDayReadOut)), sampleDayReadOut);
    const auto listener = listenFor(session, {"object:children-changed", "object:visible-data-changed"});

    session.replaceSnapshot(fixture("glance-afternoon.json"));
    EXPECT_EQ(readOut(waitForReadOut(session, todosName, afternoonReadOut)), afternoonReadOut);
    EXPECT_TRUE(heard(*listener, "object:children-changed:add", todosWindowName)) << listener->output().text();
    // The last word on a change: everything before it has come too.
    ASSERT_TRUE(heard(*listener, "object:visible-data-changed", todosWindowName)) << listener->output().text();
    // The header and the count stayed as they were, and so do their objects: a screen reader on
    // them keeps its place.
    for (const std::string& line : listener->output().lines()) {
        const json event = json::parse(line, nullptr, false);
        if (event.is_object() && event["type"] == "object:children-changed:remove") {
            EXPECT_GE(event["detail1"].get<int>(), 2) << line;
        }
    }
}

TEST_F(HostAccessibility, AWindowChangedBeforeAnyScreenReaderCameReadsAsItsFaceIsNowAndIsHeardAsTheKeyboardMoves) {
    ASSERT_NO_FATAL_FAILURE(start(numberedSampleDay(session), {"--scheme", "light"}));
    const WindowInfo& window = windows.at(todos.role());
    // The face changes before any screen reader has come to read the window.
    const std::string afternoon = fixture("glance-afternoon.json");
    session.replaceSnapshot(afternoon);
    ASSERT_TRUE(session.showsEventually(window, session.renderedFace(todos, "light", afternoon), "afternoon"));
    const auto listener = listenFor(session, {"object:state-changed:focused"});

    giveKeyboard(session, window);
    pressKeys(session.display(), {"Tab"});
    EXPECT_TRUE(heard(*listener, "object:state-changed:focused", "Book the venue, 4:00 PM", 1));
    EXPECT_EQ(readOut(waitForReadOut(session, todosName, afternoonReadOut)), afternoonReadOut);
}

TEST_F(HostAccessibility, TheSignedOutFaceAsksToSignInAndOpensTheWidgetUrl) {
    ASSERT_NO_FATAL_FAILURE(start(std::nullopt));
    const std::vector<std::string> signedOut = {R"(link "Open KELDA to sign in" jump kelda:///home)"};
    const json window = waitForReadOut(session, todosName, signedOut);
    ASSERT_EQ(readOut(window), signedOut);
    EXPECT_EQ(actionsOf(window), std::vector<std::string>{"jump kelda:///home"});
    ASSERT_TRUE(act(session, todosName, std::nullopt));
    const auto call = session.recorder().waitForNewCall(10s);
    ASSERT_TRUE(call) << "the default action opened nothing";
    EXPECT_EQ(*call, std::vector<std::string>{"kelda:///home"});
}

TEST_F(HostAccessibility, TabMovesThroughTheLinksInReadingOrderAndEnterOrSpaceOpens) {
    ASSERT_NO_FATAL_FAILURE(start(numberedSampleDay(session)));
    ASSERT_EQ(readOut(waitForReadOut(session, todosName, sampleDayReadOut)), sampleDayReadOut);
    const auto listener = listenFor(session, {"object:state-changed:focused"});
    giveKeyboard(session, windows.at(todos.role()));

    // A screen reader hears of each link the focus reaches, and of its leaving.
    pressKeys(session.display(), {"Tab"});
    EXPECT_TRUE(heard(*listener, "object:state-changed:focused", "Call the lab about the invoice, 10:30 AM", 1));
    pressKeys(session.display(), {"Tab"});
    EXPECT_TRUE(heard(*listener, "object:state-changed:focused", "Review the August numbers", 1));
    pressKeys(session.display(), {"Escape"});
    EXPECT_TRUE(heard(*listener, "object:state-changed:focused", "Review the August numbers", 0));

    struct Case {
        const char* what;
        std::vector<std::string> keys;
        std::optional<std::string> opened;
    };
    const Case cases[] = {
        {"the second link", {"Tab", "Tab", "Return"}, "kelda:///todos/2"},
        {"back from no focus to the last link", {"shift+Tab", "space"}, "kelda:///todos/3"},
        {"past the last link round to the first", {"Tab", "Tab", "Tab", "Tab", "KP_Enter"}, "kelda:///todos/1"},
        {"back past the first link round to the last", {"Tab", "shift+Tab", "Return"}, "kelda:///todos/3"},
        {"nothing once Escape dropped the focus", {"Tab", "Escape", "Return", "space"}, std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        pressKeys(session.display(), each.keys);
        const auto call = session.recorder().waitForNewCall(each.opened ? 10s : 1s);
        EXPECT_EQ(call, each.opened ? std::optional(std::vector<std::string>{*each.opened}) : std::nullopt);
        pressKeys(session.display(), {"Escape"});
    }
}

TEST_F(HostAccessibility, TheFocusCommandAndF6GiveEachWidgetTheKeyboardOnItsFirstLinkOpeningNothing) {
    ASSERT_NO_FATAL_FAILURE(start(numberedSampleDay(session)));
    ASSERT_EQ(readOut(waitForReadOut(session, todosName, sampleDayReadOut)), sampleDayReadOut);
    const auto listener = listenFor(session, {"object:state-changed:focused"});
    const auto focus = [&](const std::vector<std::string>& arguments) {
        std::vector<std::string> command = {"focus"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return session.runTool(command);
    };
    const std::string firstToDo = "Call the lab about the invoice, 10:30 AM";
    const std::string askField = "Start a new chat\u2026";

    // Unnamed, the command goes down the desktop's reading order, one widget a call, and round.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string focused;
    };
    const Step steps[] = {
        {"the first call: the top widget", [&] { EXPECT_EQ(focus({}).status, ExitStatus::exited(0)); }, firstToDo},
        {"the next call: the next widget", [&] { EXPECT_EQ(focus({}).status, ExitStatus::exited(0)); }, askField},
        {"F6 from the last: round to the first", [&] { pressKeys(session.display(), {"F6"}); }, firstToDo},
        {"Shift+F6 from the first: round to the last", [&] { pressKeys(session.display(), {"shift+F6"}); }, askField},
        {"Ctrl+Tab: the next", [&] { pressKeys(session.display(), {"ctrl+Tab"}); }, firstToDo},
        {"named: that widget", [&] { EXPECT_EQ(focus({"ask"}).status, ExitStatus::exited(0)); }, askField},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::size_t from = listener->output().count();
        step.act();
        EXPECT_TRUE(heard(*listener, "object:state-changed:focused", step.focused, 1, from)) << listener->output().text();
    }
    EXPECT_FALSE(session.recorder().waitForNewCall(quietSpan)) << "taking the keyboard opened something";

    const Completion notPlaced = focus({"needs-ok"});
    EXPECT_EQ(notPlaced.status, ExitStatus::exited(1));
    EXPECT_EQ(notPlaced.err, "kelda-widgets: the widget host gave no widget the keyboard: no widget of kind "
                             "'app.kelda.desktop.needs-ok' is placed\n");
}

/// A colour scheme and the scale the screen is drawn at.
struct RingCase {
    const char* scheme;
    int scale;
};

/// The pixels a capture of the to-dos shows, seen against the face the tile draws and the ring
/// expected around a link's frame. The frame comes from the tree's whole-point extents, up to half a
/// point from where the link lies; the ring, 2 points wide and 2 points out, covers at least half of
/// each pixel whose middle lies from 2.5 to 3.5 points outside that frame.
struct RingLook {
    /// Pixels on that line, and how many of those are at least half coral.
    std::size_t onRing = 0;
    std::size_t coral = 0;
    /// Pixels clear of the ring that differ from the face, and how many were compared.
    std::size_t astray = 0;
    std::size_t compared = 0;

    bool ringShows() const { return onRing > 0 && coral * 10 >= onRing * 9; }
    bool restIsTheFace() const { return astray * 500 <= compared; }
};

/// How much of the coral ring colour covers a pixel of the face, from 0 to 1, judged by the channel
/// in which the two differ most.
double coralCover(const std::uint8_t* face, const std::uint8_t* shown) {
    constexpr int coral[] = {0xFF, 0x6A, 0x2C};
    int channel = 0;
    for (int each = 1; each < 3; ++each) {
        if (std::abs(coral[each] - face[each]) > std::abs(coral[channel] - face[channel])) channel = each;
    }
    const int span = coral[channel] - face[channel];
    return span == 0 ? 1.0 : static_cast<double>(shown[channel] - face[channel]) / span;
}

/// How `shown` compares with `face` around `frame` (in points) at `scale`.
RingLook lookAtRing(const Picture& face, const Picture& shown, const Frame& frame, int scale) {
    RingLook look;
    const double pixel = 1.0 / scale;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            // How far the pixel's middle lies outside the frame, as a square ring's corners go.
            const double px = (x + 0.5) * pixel, py = (y + 0.5) * pixel;
            const double outside = std::max({frame.x - px, px - (frame.x + frame.width), frame.y - py,
                                             py - (frame.y + frame.height)});
            const std::uint8_t* expected = &face.rgba[face.offset(x, y)];
            const std::uint8_t* actual = &shown.rgba[shown.offset(x, y)];
            if (outside >= 2.5 && outside <= 3.5) {
                ++look.onRing;
                if (coralCover(expected, actual) >= 0.45) ++look.coral;
            } else if ((outside < 1.5 - pixel || outside > 4.5 + pixel) && expected[3] == 255) {
                ++look.compared;
                for (int channel = 0; channel < 3; ++channel) {
                    if (std::abs(actual[channel] - expected[channel]) > 24) {
                        ++look.astray;
                        break;
                    }
                }
            }
        }
    }
    return look;
}

class HostFocusRing : public ::testing::TestWithParam<RingCase> {};

TEST_P(HostFocusRing, ShowsAroundTheFocusedLinkOnlyWhileTheKeyboardIsThere) {
    const RingCase& which = GetParam();
    HostSession session({.gdkScale = which.scale, .accessibility = true});
    session.writeHostSettings({todos, ask});
    const std::string day = numberedSampleDay(session);
    session.replaceSnapshot(day);
    session.startHost({"--scheme", which.scheme});
    const auto window = session.waitForWindow(todos);
    const auto other = session.waitForWindow(ask);
    ASSERT_TRUE(window && other);
    const Picture face = session.renderedFace(todos, which.scheme, day);
    ASSERT_TRUE(session.showsEventually(*window, face, "before"));
    const json tree = waitForReadOut(session, todosName, sampleDayReadOut);
    ASSERT_EQ(readOut(tree), sampleDayReadOut);
    const Frame firstRow = frameInWindow(tree, tree["children"][2]);
    const auto look = [&] { return lookAtRing(face, session.capture(*window), firstRow, which.scale); };

    // The keyboard alone, or a click, shows no ring.
    giveKeyboard(session, *window);
    session.click(*window, 200, 150);
    ASSERT_TRUE(session.recorder().waitForNewCall(10s)) << "the click opened nothing";
    sitOut();  // for a ring that should not come
    EXPECT_TRUE(sameFace(face, session.capture(*window))) << "a ring without Tab";

    pressKeys(session.display(), {"Tab"});
    RingLook ringed;
    eventually([&] {
        ringed = look();
        return ringed.ringShows();
    });
    const std::string failures = std::string("desktop-failures/HostFocusRing-") + which.scheme;
    EXPECT_TRUE(ringed.ringShows()) << ringed.coral << " of " << ringed.onRing << " pixels on the ring are coral; see "
                                    << writeFailurePictures(failures, "ring", face, session.capture(*window), {});
    EXPECT_TRUE(ringed.restIsTheFace()) << ringed.astray << " of " << ringed.compared
                                        << " pixels away from the ring differ from the face";

    pressKeys(session.display(), {"Escape"});
    EXPECT_TRUE(session.showsEventually(*window, face, "after-escape"));
    pressKeys(session.display(), {"Tab"});
    giveKeyboard(session, *other);
    EXPECT_TRUE(session.showsEventually(*window, face, "after-the-keyboard-left"));
}

INSTANTIATE_TEST_SUITE_P(Schemes, HostFocusRing,
                         ::testing::Values(RingCase{"light", 1}, RingCase{"dark", 2}),
                         [](const ::testing::TestParamInfo<RingCase>& each) {
                             return std::string(each.param.scheme) + "AtScale" + std::to_string(each.param.scale);
                         });

}  // namespace
}  // namespace kelda
