// Texts of any length, script or make in glance.json: the host lays out only what a face can show,
// so a huge title neither stalls the drawing thread nor keeps the host from answering on the bus;
// every script a Debian font covers is drawn in glyphs, and no text cuts or reorders another.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/support/HostSession.hpp"
#include "render/FontSet.hpp"
#include "support/Sanitizers.hpp"
#include "utility/glib/GlibHandles.hpp"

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

/// The morning snapshot with the first to-do titled `title` and the approval's agent named `agent`.
std::string withTitleAndAgent(const std::string& title, const std::string& agent) {
    nlohmann::json snapshot = nlohmann::json::parse(fixture("glance-morning.json"));
    snapshot["glance"]["todos"]["items"][0]["title"] = title;
    snapshot["glance"]["needs_ok"]["items"][0]["agent"]["name"] = agent;
    return snapshot.dump();
}

/// How many characters of `text` the widgets' fonts have no glyph for, set as a to-do title is.
int charactersWithoutGlyphs(const FontSet& fonts, const std::string& text) {
    const GObjectPointer<PangoContext> context(pango_font_map_create_context(fonts.fontMap()));
    const GObjectPointer<PangoLayout> layout(pango_layout_new(context.get()));
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    pango_layout_set_font_description(layout.get(), fontDescription(Font{12}).get());
    return pango_layout_get_unknown_glyphs_count(layout.get());
}

struct ShownText {
    const char* name;
    std::string title;
    std::string agent;
    /// A title and agent drawn the same, where the case has one.
    std::optional<std::pair<std::string, std::string>> drawnAs;
};

TEST(HostileText, EveryScriptIsDrawnInGlyphsAndNoTextCutsOrReordersAnother) {
    const ShownText cases[] = {
        {"Hebrew", "\u05DC\u05D4\u05EA\u05E7\u05E9\u05E8 \u05DC\u05DE\u05E2\u05D1\u05D3\u05D4", "Castor", {}},
        {"Korean", "\uC5F0\uAD6C\uC18C\uC5D0 \uC804\uD654\uD558\uAE30", "Castor", {}},
        {"Devanagari", "\u092A\u094D\u0930\u092F\u094B\u0917\u0936\u093E\u0932\u093E \u0915\u094B \u092B\u093C\u094B\u0928", "Castor", {}},
        {"Thai", "\u0E42\u0E17\u0E23\u0E2B\u0E32\u0E2B\u0E49\u0E2D\u0E07\u0E41\u0E25\u0E47\u0E1A", "Castor", {}},
        {"Georgian", "\u10D3\u10D0\u10E3\u10E0\u10D4\u10D9\u10D4", "Castor", {}},
        {"Armenian", "\u0536\u0561\u0576\u0563\u0561\u0570\u0561\u0580\u0565\u056C", "Castor", {}},
        {"Ethiopic", "\u1208\u120B\u1265\u122B\u1276\u122A\u12CD \u12ED\u12F0\u12CD\u1209", "Castor", {}},
        {"an agent name ending in a right-to-left override", "Call the lab", "Castor\u202E",
         std::pair<std::string, std::string>{"Call the lab", "Castor"}},
        {"a NUL inside a title", std::string("Call\0 the lab", 14), "Castor",
         std::pair<std::string, std::string>{"Call\uFFFD the lab", "Castor"}},
    };
    const PlacedWidget shownTodos{"todos", "medium", "top-left", 16, 16};
    const PlacedWidget needsOk{"needs-ok", "medium", "top-left", 16, 200};
    const FontSet fonts;
    HostSession session;
    session.writeHostSettings({shownTodos, needsOk});
    session.replaceSnapshot(fixture("glance-morning.json"));
    session.startHost({"--scheme", "light"});
    const auto todosWindow = session.waitForWindow(shownTodos);
    const auto needsOkWindow = session.waitForWindow(needsOk);
    ASSERT_TRUE(todosWindow && needsOkWindow);
    for (const ShownText& each : cases) {
        SCOPED_TRACE(each.name);
        const std::string snapshot = withTitleAndAgent(each.title, each.agent);
        const Picture todosFace = session.renderedFace(shownTodos, "light", snapshot);
        const Picture needsOkFace = session.renderedFace(needsOk, "light", snapshot);
        if (each.drawnAs) {
            const std::string alike = withTitleAndAgent(each.drawnAs->first, each.drawnAs->second);
            EXPECT_TRUE(sameFace(session.renderedFace(shownTodos, "light", alike), todosFace)) << "the to-dos differ";
            EXPECT_TRUE(sameFace(session.renderedFace(needsOk, "light", alike), needsOkFace)) << "the approval differs";
        } else {
            EXPECT_EQ(charactersWithoutGlyphs(fonts, each.title), 0) << "drawn as boxes";
        }
        session.replaceSnapshot(snapshot);
        EXPECT_TRUE(session.showsEventually(*todosWindow, todosFace, std::string("todos-") + each.name));
        EXPECT_TRUE(session.showsEventually(*needsOkWindow, needsOkFace, std::string("needs-ok-") + each.name));
    }
}

}  // namespace
}  // namespace kelda
