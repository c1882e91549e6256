// What a screen-reader user hears of the widgets, from Orca itself: started headless beside the
// host under openbox, driven with the keyboard through xdotool, its transcript read for what it
// would speak. A plain GTK window stands for the application the keyboard comes from.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "desktop/support/DesktopInput.hpp"
#include "desktop/support/Eventually.hpp"
#include "desktop/support/HostSession.hpp"
#include "desktop/support/ScreenReader.hpp"

namespace kelda {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using nlohmann::json;

/// The five widgets in a column, in reading order.
const std::vector<PlacedWidget> fiveWidgets = {
    {"needs-ok", "medium", "top-left", 16, 16}, {"numbers", "medium", "top-left", 16, 202},
    {"todos", "medium", "top-left", 16, 388},   {"next-up", "medium", "top-left", 16, 574},
    {"ask", "small", "top-left", 16, 760},
};

/// The sample day, its to-dos each with a URL of its own (kelda:///todos/1 to /3), its meeting
/// online.
std::string sampleDay(const HostSession& session) {
    const Completion done = session.runTool({"inspect", "--sample"});
    if (done.status != ExitStatus::exited(0)) throw std::runtime_error("inspect --sample failed: " + done.err);
    json day = json::parse(done.out);
    json& items = day["glance"]["todos"]["items"];
    for (std::size_t index = 0; index < items.size(); ++index) items[index]["href"] = "/todos/" + std::to_string(index + 1);
    day["glance"]["next_up"]["event"]["join_url"] = "https://meet.example/sync";
    return day.dump();
}

/// The id of the window xdotool finds by `how` ("--role", "--name") and `what`, waiting for it.
std::optional<Window> findWindow(HostSession& session, const std::string& how, const std::string& what) {
    std::optional<Window> found;
    eventually(
        [&] {
            const Completion done = runToCompletion(
                {{"/usr/bin/xdotool", "search", how, what}, session.environment()}, 10s);
            if (done.status == ExitStatus::exited(0) && !done.out.empty()) found = std::stoul(done.out);
            return found.has_value();
        },
        30s);
    return found;
}

/// The window the window manager says is active.
std::optional<Window> activeWindow(HostSession& session) {
    const std::string out = xdotool(session.display(), {"getactivewindow"});
    if (out.empty()) return std::nullopt;
    return std::stoul(out);
}

/// A desktop as a screen-reader user has it: the host showing the five widgets, openbox, a plain
/// application window with the keyboard, and Orca.
class ScreenReaderSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ScreenReader::installed()) GTEST_SKIP() << "Orca or speech-dispatcher is not installed (scripts/setup.sh installs them)";
        session.writeHostSettings(fiveWidgets);
        session.replaceSnapshot(sampleDay(session));
        session.startHost({});
        for (const PlacedWidget& widget : fiveWidgets) {
            const auto window = session.waitForWindow(widget);
            ASSERT_TRUE(window) << "no window " << widget.role();
            windows.emplace(widget.widget, window->id);
        }
        windowManager = std::make_unique<ChildProcess>(Command{{"/usr/bin/openbox", "--sm-disable"}, session.environment()});
        ASSERT_TRUE(eventually([&] {
            const Completion done =
                runToCompletion({{"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, session.environment()}, 10s);
            return done.out.find("window id") != std::string::npos;
        }, 30s)) << "openbox did not come up: " << windowManager->errors().text();
        application = std::make_unique<ChildProcess>(
            Command{{"/usr/bin/python3", std::string(KELDA_TEST_DATA) + "/orca/plain-window.py"}, session.environment()});
        ASSERT_TRUE(application->output().waitFor([](const std::string& line) { return line == "ready"; }, 0, 30s))
            << "the plain window did not come up: " << application->errors().text();
        const auto notes = findWindow(session, "--name", "^Notes$");
        ASSERT_TRUE(notes);
        plainWindow = *notes;
        reader.emplace(session.environment(), session.folder());
        // Each program sends Orca its events only once the registry has told it that Orca listens,
        // in its own time: until Orca hears a window of each, what they do goes unheard.
        ASSERT_TRUE(activateUntilHeard(windows.at("ask"), plainWindow, "Ask KELDA frame"));
        ASSERT_TRUE(activateUntilHeard(plainWindow, windows.at("ask"), "Notes frame"));
    }

    /// Activates `window` as a pager does until Orca says `words`, within thirty seconds. Activated
    /// again while it is active, a window tells no one anything: between tries `elsewhere` is.
    ::testing::AssertionResult activateUntilHeard(Window window, Window elsewhere, const std::string& words) {
        const std::size_t from = reader->mark();
        bool tried = false;
        const bool heard = eventually(
            [&] {
                if (std::exchange(tried, true)) {
                    xdotool(session.display(), {"windowactivate", "--sync", std::to_string(elsewhere)});
                }
                xdotool(session.display(), {"windowactivate", "--sync", std::to_string(window)});
                return reader->waitFor([&](const std::string& said) { return said.starts_with(words); }, from, 1s)
                    .has_value();
            },
            30s);
        if (heard) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "Orca never said \"" << words << "\"; it said:\n"
                                             << reader->spokenSince(from);
    }

    /// Whether Orca speaks, from utterance `from` on, something that starts with `words`.
    ::testing::AssertionResult hears(const std::string& words, std::size_t from) {
        if (reader->waitFor([&](const std::string& said) { return said.starts_with(words); }, from)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "Orca did not say \"" << words << "\"; it said:\n"
                                             << reader->spokenSince(from);
    }

    /// Presses `keys` and checks that Orca then says each of `heard`, in that order.
    void pressAndHear(const std::vector<std::string>& keys, const std::vector<std::string>& heard) {
        std::size_t from = reader->mark();
        pressKeys(session.display(), keys);
        for (const std::string& words : heard) {
            ASSERT_TRUE(hears(words, from));
            from = indexOf(words, from) + 1;
        }
    }

    /// The index of the first utterance from `from` on that starts with `words`.
    std::size_t indexOf(const std::string& words, std::size_t from) const {
        const std::vector<std::string> said = reader->spoken();
        for (std::size_t index = from; index < said.size(); ++index) {
            if (said[index].starts_with(words)) return index;
        }
        return said.size();
    }

    /// Runs `kelda-widgets focus` with `arguments` and checks that it succeeds.
    void focus(const std::vector<std::string>& arguments) {
        std::vector<std::string> command = {"focus"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const Completion done = session.runTool(command);
        ASSERT_EQ(done.status, ExitStatus::exited(0)) << done.err;
    }

    void TearDown() override {
        if (!reader) return;
        // Whatever the widgets said, they said it without the drawn middle dot.
        for (const std::string& said : reader->spoken()) EXPECT_EQ(said.find("\u00B7"), std::string::npos) << said;
    }

    HostSession session{{.screenHeight = 960, .accessibility = true}};
    std::map<std::string, Window> windows;
    std::unique_ptr<ChildProcess> windowManager;
    std::unique_ptr<ChildProcess> application;
    Window plainWindow = 0;
    std::optional<ScreenReader> reader;
};

TEST_F(ScreenReaderSession, TheFocusCommandTabAndF6ReachEveryWidgetAndEscapeGoesBack) {
    // The command gives Today's numbers the keyboard, its first figure the focus, and opens nothing.
    std::size_t from = reader->mark();
    ASSERT_NO_FATAL_FAILURE(focus({"numbers"}));
    EXPECT_TRUE(hears("Today’s numbers frame", from));
    EXPECT_TRUE(hears("Revenue, $4,280 link", from));
    EXPECT_EQ(activeWindow(session), windows.at("numbers"));
    EXPECT_FALSE(session.recorder().waitForNewCall(quietSpan)) << "the focus command opened something";

    // Each figure is one element, label and value; flat review reads them so on one line.
    ASSERT_NO_FATAL_FAILURE(pressAndHear({"Tab"}, {"New leads, 12 link"}));
    ASSERT_NO_FATAL_FAILURE(pressAndHear({"Tab"}, {"Ad spend, $310 link"}));
    ASSERT_NO_FATAL_FAILURE(pressAndHear({"KP_Up"}, {"Revenue, $4,280 New leads, 12 Ad spend, $310"}));

    // F6 passes the keyboard on in reading order; each widget says its name, its summary and its
    // first element, and Tab goes round its elements.
    ASSERT_NO_FATAL_FAILURE(pressAndHear({"F6"}, {"To-dos, 3 due today frame", "Call the lab about the invoice, 10:30 AM link"}));
    ASSERT_NO_FATAL_FAILURE(pressAndHear({"Tab", "Tab"}, {"Review the August numbers link", "Send Piet the scripts, 4:00 PM link"}));
    ASSERT_NO_FATAL_FAILURE(pressAndHear({"Tab"}, {"Call the lab about the invoice, 10:30 AM link"}));
    ASSERT_NO_FATAL_FAILURE(pressAndHear({"F6"}, {"Next up frame", "Weekly team sync, 2:30 PM, Today, Zoom link"}));
    ASSERT_NO_FATAL_FAILURE(pressAndHear({"Tab"}, {"Join, Weekly team sync link"}));
    ASSERT_NO_FATAL_FAILURE(pressAndHear({"F6"}, {"Ask KELDA frame", "Start a new chat… link"}));
    pressKeys(session.display(), {"Return"});
    const auto opened = session.recorder().waitForNewCall(10s);
    EXPECT_EQ(opened, std::optional(std::vector<std::string>{"kelda://ask"})) << "Enter on Ask's field";

    // Named, the command goes to that widget; its rows are read as sentences, nothing twice.
    from = reader->mark();
    ASSERT_NO_FATAL_FAILURE(focus({"needs-ok"}));
    EXPECT_TRUE(hears("Needs your OK, 2 waiting frame", from));
    EXPECT_TRUE(hears("Email to Dr. Nell, Gmail, Vela drafted this link", from));
    ASSERT_NO_FATAL_FAILURE(pressAndHear({"Tab"}, {"Post the Tuesday reel, Instagram, Castor drafted this link"}));

    // Escape gives the keyboard back to the application it came from.
    ASSERT_NO_FATAL_FAILURE(pressAndHear({"Escape"}, {"Notes frame"}));
    EXPECT_EQ(activeWindow(session), plainWindow);
}

TEST_F(ScreenReaderSession, ANewSnapshotMovesTheFocusOffAGoneLinkAndIsHeard) {
    std::size_t from = reader->mark();
    ASSERT_NO_FATAL_FAILURE(focus({"todos"}));
    ASSERT_TRUE(hears("Call the lab about the invoice, 10:30 AM link", from));
    ASSERT_NO_FATAL_FAILURE(pressAndHear({"Tab", "Tab"}, {"Review the August numbers link", "Send Piet the scripts, 4:00 PM link"}));

    // The focused row keeps its URL and changes its name: heard once, under its new name.
    json renamed = json::parse(sampleDay(session));
    renamed["glance"]["todos"]["items"][2]["title"] = "Send Piet the new scripts";
    from = reader->mark();
    session.replaceSnapshot(renamed.dump());
    ASSERT_TRUE(hears("Send Piet the new scripts, 4:00 PM link", from));
    sitOut();
    const std::vector<std::string> said = reader->spoken();
    EXPECT_EQ(std::count_if(said.begin() + static_cast<std::ptrdiff_t>(from), said.end(),
                            [](const std::string& each) { return each.starts_with("Send Piet the new scripts"); }),
              1)
        << reader->spokenSince(from);

    // The focused row goes: the focus moves to the nearest row, and Orca says so; Tab and say-all
    // go on from there.
    from = reader->mark();
    session.replaceSnapshot(fixture("glance-afternoon.json"));
    ASSERT_TRUE(hears("Water the plants link", from));
    ASSERT_NO_FATAL_FAILURE(pressAndHear({"KP_Add", "Tab"}, {"Book the venue, 4:00 PM link"}));
    for (const std::string& each : reader->spoken()) EXPECT_NE(each, "Could not find current location.");
}

}  // namespace
}  // namespace kelda
