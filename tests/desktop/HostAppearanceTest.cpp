// The host draws in the desktop's colour scheme, as the portal on the session bus tells it at start
// and whenever it changes (without a portal, as GTK's settings prefer), unless the command line or
// host.ini fixes one.
#include <gtest/gtest.h>

#include "desktop/support/Eventually.hpp"
#include "desktop/support/FileChanges.hpp"
#include "desktop/support/HostSession.hpp"

namespace kelda {
namespace {

using namespace testing;
using namespace std::chrono_literals;

/// The portal switching to `portalScheme`, and the scheme every window then shows.
struct Switch {
    const char* portalScheme;
    const char* shown;
};

struct AppearanceCase {
    const char* name;
    /// The portal's scheme at start; no portal on the bus when absent.
    std::optional<std::string> portalAtStart;
    bool olderPortal;
    std::vector<std::string> hostArguments;
    std::string hostSettings;
    const char* shownAtStart;
    std::vector<Switch> switches;
    /// Whether GTK's own settings, in the session's configuration folder, prefer a dark theme.
    bool gtkPrefersDark = false;
};

class HostAppearance : public ::testing::TestWithParam<AppearanceCase> {};

TEST_P(HostAppearance, EveryWindowShowsTheSchemeInForce) {
    const AppearanceCase& which = GetParam();
    HostSession session({.portalScheme = which.portalAtStart, .portalWithoutReadOne = which.olderPortal});
    const std::vector<PlacedWidget> widgets = {
        {"todos", "medium", "top-left", 16, 16},
        {"next-up", "small", "top-left", 400, 16},
        {"numbers", "small", "top-left", 16, 220},
    };
    session.writeHostSettings(widgets, which.hostSettings);
    if (which.gtkPrefersDark) {
        testing::writeText(session.environment().at("XDG_CONFIG_HOME") + "/gtk-3.0/settings.ini",
                           "[Settings]\ngtk-application-prefer-dark-theme=1\n");
    }
    const std::string morning = fixture("glance-morning.json");
    session.replaceSnapshot(morning);
    std::vector<std::string> arguments = {"--verbose"};
    arguments.insert(arguments.end(), which.hostArguments.begin(), which.hostArguments.end());
    session.startHost(arguments);

    std::vector<WindowInfo> windows;
    for (const PlacedWidget& widget : widgets) {
        const auto window = session.waitForWindow(widget);
        ASSERT_TRUE(window) << "no window " << widget.role();
        windows.push_back(*window);
    }
    const auto expectEveryWindowIn = [&](const std::string& scheme, const std::string& label) {
        for (std::size_t index = 0; index < widgets.size(); ++index) {
            EXPECT_TRUE(session.showsEventually(windows[index], session.renderedFace(widgets[index], scheme, morning),
                                                widgets[index].role() + "-" + label));
        }
    };

    expectEveryWindowIn(which.shownAtStart, std::string("at-start-") + which.shownAtStart);
    std::string shown = which.shownAtStart;
    for (const Switch& step : which.switches) {
        SCOPED_TRACE(std::string("portal switched to ") + step.portalScheme);
        session.setPortalScheme(step.portalScheme);
        // A window that must not change gets the time a change would take before it is believed.
        if (shown == step.shown) sitOut(1s);
        expectEveryWindowIn(step.shown, std::string("after-") + step.portalScheme + "-" + step.shown);
        shown = step.shown;
    }
}

INSTANTIATE_TEST_SUITE_P(
    PortalAndOverrides, HostAppearance,
    ::testing::Values(
        AppearanceCase{"portalFollowedBothWays", "light", false, {}, "", "light", {{"dark", "dark"}, {"light", "light"}}},
        AppearanceCase{"portalDarkAtStart", "dark", false, {}, "", "dark", {{"default", "light"}}},
        AppearanceCase{"olderPortalWithoutReadOne", "dark", true, {}, "", "dark", {{"light", "light"}}},
        AppearanceCase{"commandLineOverridesPortal",
                       "dark",
                       false,
                       {"--scheme", "light"},
                       "",
                       "light",
                       {{"light", "light"}, {"dark", "light"}}},
        AppearanceCase{"hostIniOverridesPortal",
                       "light",
                       false,
                       {},
                       "[host]\nscheme=dark\n",
                       "dark",
                       {{"dark", "dark"}, {"light", "dark"}}},
        AppearanceCase{"commandLineAutoFollowsPortal",
                       "dark",
                       false,
                       {"--scheme", "auto"},
                       "",
                       "dark",
                       {{"light", "light"}}},
        AppearanceCase{"noPortalIsLight", std::nullopt, false, {}, "", "light", {}},
        AppearanceCase{"noPortalFollowsGtksDarkPreference", std::nullopt, false, {}, "", "dark", {}, true}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kelda
