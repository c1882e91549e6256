// Texts of any length in glance.json: the host lays out only what a face can show, so a huge title
// neither stalls the drawing thread nor keeps the host from answering on the bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/support/HostSession.hpp"
#include "support/Sanitizers.hpp"

namespace kelda {
namespace {

using namespace testing;
using namespace std::chrono_literals;

const PlacedWidget nextUp{"next-up", "small", "top-left", 16, 16};
const PlacedWidget todos{"todos", "medium", "top-left", 200, 16};

/// The morning snapshot with the meeting's and the first to-do's titles replaced by `title`, a JSON
/// string body.
std::string withTitles(const std::string& title) {
    std::string json = fixture("glance-morning.json");
    for (const std::string& shown : {std::string("\"Standup\""), std::string("\"Call the lab\"")}) {
        const auto at = json.find(shown);
        EXPECT_NE(at, std::string::npos) << shown;
        json.replace(at, shown.size(), "\"" + title + "\"");
    }
    return json;
}

/// How long the tool takes from start to end when it runs `arguments`.
std::chrono::milliseconds toolRun(const HostSession& session, const std::vector<std::string>& arguments) {
    const auto start = std::chrono::steady_clock::now();
    const Completion done = session.runTool(arguments, 60s);
    EXPECT_EQ(done.status, ExitStatus::exited(0)) << done.err;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

/// How long a `reload` takes from start to answer.
std::chrono::milliseconds reloadRoundTrip(const HostSession& session) { return toolRun(session, {"reload"}); }

/// What a reload takes with nothing big to load or draw, the least of a few: the tool's own start and
/// end and the bus's round trip, which under a sanitizer or on a loaded machine are alone a good part
/// of the bound, and grow with the load as the reloads measured against it do.
std::chrono::milliseconds idleReload(const HostSession& session) {
    return std::min({reloadRoundTrip(session), reloadRoundTrip(session), reloadRoundTrip(session)});
}

struct HugeTitle {
    const char* name;
    /// The title as a JSON string body, made of `letter` so that each round's is new to the host.
    std::string (*title)(char letter);
};

void PrintTo(const HugeTitle& title, std::ostream* stream) { *stream << title.name; }

class HostWithHugeTitles : public ::testing::TestWithParam<HugeTitle> {};

// Each round puts a new huge snapshot in place and asks for reloads while it is loaded and drawn,
// and once the faces show it; a round's answer time is its slowest, and the best round must be
// prompt, as must the best round's drawing.
TEST_P(HostWithHugeTitles, AnswersReloadPromptlyAndDrawsTheFaceWithinASecond) {
    HostSession session;
    const std::vector<PlacedWidget> widgets = {nextUp, todos};
    const std::string morning = fixture("glance-morning.json");
    session.writeHostSettings(widgets);
    session.replaceSnapshot(morning);
    session.startHost({"--verbose", "--scheme", "light"});
    std::vector<WindowInfo> windows;
    for (const PlacedWidget& widget : widgets) {
        const auto window = session.waitForWindow(widget);
        ASSERT_TRUE(window) << "no window " << widget.role();
        windows.push_back(*window);
        ASSERT_TRUE(session.showsEventually(*window, session.renderedFace(widget, "light", morning),
                                            widget.role() + "-morning"));
    }

    const auto idle = idleReload(session);
    auto bestAnswer = std::chrono::milliseconds::max();
    auto bestDrawing = std::chrono::milliseconds::max();
    for (const char letter : {'a', 'b'}) {
        SCOPED_TRACE(letter);
        const std::string huge = withTitles(GetParam().title(letter));
        std::vector<Picture> faces;
        for (const PlacedWidget& widget : widgets) faces.push_back(session.renderedFace(widget, "light", huge));

        session.replaceSnapshot(huge);
        const auto replaced = std::chrono::steady_clock::now();
        auto slowest = std::max(reloadRoundTrip(session), reloadRoundTrip(session));
        for (std::size_t index = 0; index < windows.size(); ++index) {
            ASSERT_TRUE(session.showsEventually(windows[index], faces[index], widgets[index].role() + "-" + letter, 60s));
        }
        bestDrawing = std::min(bestDrawing, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - replaced));
        slowest = std::max(slowest, reloadRoundTrip(session));
        bestAnswer = std::min(bestAnswer, slowest);
    }
    EXPECT_LT(bestAnswer - idle, promptly(100ms))
        << "reload waited for the drawing of the huge titles (a reload with nothing to draw takes " << idle.count()
        << " ms)";
    EXPECT_LT(bestDrawing, promptly(1000ms)) << "the faces took that long to show the huge titles";
}

INSTANTIATE_TEST_SUITE_P(Titles, HostWithHugeTitles,
                         ::testing::Values(HugeTitle{"TwentyThousandLines",
                                                     [](char letter) {
                                                         std::string title;
                                                         for (int line = 0; line < 20'000; ++line) {
                                                             title += std::string(1, letter) + "\\n";
                                                         }
                                                         return title;
                                                     }},
                                           HugeTitle{"FourMegabytesOnOneLine",
                                                     [](char letter) {
                                                         std::string title;
                                                         while (title.size() < 4'000'000) {
                                                             title += std::string(1, letter) + "tandup with the lab ";
                                                         }
                                                         return title;
                                                     }}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kelda
