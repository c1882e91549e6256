// The host's windows on a real X server: where they stand, what they say about themselves, and that
// their pixels are those `render` draws, with the desktop showing in the corners.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>

#include "desktop/support/HostSession.hpp"

namespace kelda {
namespace {

using namespace testing;

/// The window's size in points.
PixelRect tileOf(const PlacedWidget& widget) { return {0, 0, widget.family == "medium" ? 364 : 170, 170}; }

/// Where host.ini says the window stands, in pixels, on a screen of `screenWidth` × `screenHeight` pixels.
PixelRect placedRect(const PlacedWidget& widget, int scale, int screenWidth, int screenHeight) {
    // The settings are in points, so tile, offsets and result are multiplied by the scale, while
    // the screen size is already in pixels. For a medium tile at bottom-right 16, 60 on 1366 × 768
    // at scale 1, x = 1366 - 16 - 364 = 986 and y = 768 - 60 - 170 = 538. At scale 2 on 2732 ×
    // 1536 both double, to 1972 and 1076.
    const PixelRect tile = tileOf(widget);
    // Any anchor not ending in "right" is measured from the left edge, and any not starting with
    // "bottom" from the top.
    const bool right = widget.anchor.ends_with("right");
    const bool bottom = widget.anchor.starts_with("bottom");
    const int width = tile.width * scale, height = tile.height * scale;
    return {right ? screenWidth - widget.x * scale - width : widget.x * scale,
            bottom ? screenHeight - widget.y * scale - height : widget.y * scale, width, height};
}

// The comparisons are strict, so tiles that merely touch do not overlap: one from x = 0 to 170 and
// another starting at 170 are apart.
bool overlap(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// `name` becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores. An empty `gdkScale` is treated as 1 when the screen is sized.
struct WindowCase {
    const char* name;
    std::optional<int> gdkScale;
    const char* scheme;
};

class HostWindows : public ::testing::TestWithParam<WindowCase> {};

TEST_P(HostWindows, ShowWhatRenderDrawsWhereHostIniPlacesThem) {
    const WindowCase& which = GetParam();
    HostSessionOptions options{.gdkScale = which.gdkScale};
    // A HiDPI screen keeps the same 1366 × 768 points.
    options.screenWidth = 1366 * which.gdkScale.value_or(1);
    options.screenHeight = 768 * which.gdkScale.value_or(1);
    // The options must be complete before this line, since the session is built from them.
    HostSession session(options);
    const std::string morning = fixture("glance-morning.json");
    session.replaceSnapshot(morning);
    // Between them the widgets use all four anchors, so each branch of placedRect is compared with
    // a real window.
    const std::vector<PlacedWidget> widgets = {
        {"todos", "medium", "top-left", 16, 24},      {"ask", "small", "top-left", 400, 24},
        {"next-up", "small", "top-right", 16, 24},    {"needs-ok", "small", "bottom-left", 40, 16},
        {"numbers", "medium", "bottom-right", 16, 60},
    };
    session.writeHostSettings(widgets);
    session.startHost({"--verbose", "--scheme", which.scheme});

    for (const PlacedWidget& widget : widgets) {
        SCOPED_TRACE(widget.role());
        const auto window = session.waitForWindow(widget);
        ASSERT_TRUE(window) << "no window with role " << widget.role();
        // The expected place is worked out from the scale the session reports, not from the case's
        // own value, which may be empty.
        EXPECT_EQ(window->geometry, placedRect(widget, session.scale(), options.screenWidth, options.screenHeight));
        EXPECT_TRUE(session.showsEventually(*window, session.renderedFace(widget, which.scheme, morning),
                                            widget.role() + "-" + which.scheme));
        EXPECT_TRUE(session.cornersShowRoot(*window));
    }
    // Every placed widget has been found by now, so an equal count means the host opened no
    // further windows.
    EXPECT_EQ(session.hostWindows().size(), widgets.size());
}

INSTANTIATE_TEST_SUITE_P(SchemesAndScales, HostWindows,
                         ::testing::Values(WindowCase{"lightWithoutGdkScale", std::nullopt, "light"},
                                           WindowCase{"darkAtScale1", 1, "dark"},
                                           WindowCase{"lightAtScale2", 2, "light"},
                                           WindowCase{"darkAtScale2", 2, "dark"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(HostWindowsByDefault, AllFiveStandApartOnTheScreenAsUndecoratedDesktopWidgets) {
    HostSession session;
    const Completion listed = session.runTool({"widgets"});
    ASSERT_EQ(listed.status, ExitStatus::exited(0)) << listed.err;
    std::map<std::string, std::string> galleryNames;
    for (const auto& widget : nlohmann::json::parse(listed.out)) {
        const std::string kind = widget.at("kind");
        galleryNames[kind.substr(kind.rfind('.') + 1)] = widget.at("display_name");
    }
    // Two kinds with the same ending would share one map entry, so a size of 5 also proves that
    // the keys are distinct.
    ASSERT_EQ(galleryNames.size(), 5u);

    session.replaceSnapshot(fixture("glance-morning.json"));
    session.startHost();  // no host.ini: the default placement

    const std::vector<WindowInfo> windows = session.waitForWindowCount(5);
    ASSERT_EQ(windows.size(), 5u);
    std::set<std::string> shown;
    for (const WindowInfo& window : windows) {
        SCOPED_TRACE(window.role);
        // The role is split at its last hyphen because a widget's name may hold one itself:
        // "next-up-small" gives "next-up" and "small", where the first hyphen would give "next".
        const std::string suffix = window.role.substr(0, window.role.rfind('-'));
        const std::string family = window.role.substr(window.role.rfind('-') + 1);
        EXPECT_TRUE(family == "small" || family == "medium");
        // The lookup below uses operator[], which would quietly add an empty name for an unknown
        // widget, so membership is checked first.
        ASSERT_TRUE(galleryNames.contains(suffix)) << "no widget " << suffix;
        shown.insert(suffix);
        EXPECT_EQ(window.title, galleryNames[suffix]);
        EXPECT_TRUE(window.instanceName == "kelda-widgets" || window.className == "kelda-widgets")
            << "WM_CLASS is " << window.instanceName << ", " << window.className;
        EXPECT_TRUE(window.undecorated) << "_MOTIF_WM_HINTS does not ask for no decorations";
        EXPECT_TRUE(window.heldToItsSize) << "WM_NORMAL_HINTS let a window manager resize it";
        for (const char* state : {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                                  "_NET_WM_STATE_SKIP_PAGER"}) {
            EXPECT_NE(std::find(window.states.begin(), window.states.end(), state), window.states.end())
                << state << " missing";
        }
        const PixelRect& area = window.geometry;
        // The position is compared with itself, so this line tests the size alone; the next one
        // tests the position.
        EXPECT_EQ(area, (PixelRect{area.x, area.y, tileOf({suffix, family}).width, 170}));
        EXPECT_TRUE(area.x >= 0 && area.y >= 0 && area.x + area.width <= 1366 && area.y + area.height <= 768)
            << area << " is not within the screen";
        for (const WindowInfo& other : windows) {
            // A window always overlaps itself, so it is left out by its id.
            if (other.id != window.id) {
                EXPECT_FALSE(overlap(area, other.geometry)) << "overlaps " << other.role;
            }
        }
    }
    // Five windows with five different names mean that each widget of the gallery is shown exactly
    // once.
    EXPECT_EQ(shown.size(), 5u);
}

}  // namespace
}  // namespace kelda
