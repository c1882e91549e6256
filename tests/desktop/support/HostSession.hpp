#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/support/AccessibilityBus.hpp"
#include "desktop/support/SessionBus.hpp"
#include "desktop/support/UrlRecorder.hpp"
#include "desktop/support/VirtualDisplay.hpp"
#include "support/ChildProcess.hpp"
#include "support/Picture.hpp"
#include "support/TemporaryDirectory.hpp"

namespace kelda::testing {

/// One widget as a group of host.ini places it.
struct PlacedWidget {
    /// A kind's suffix, such as "todos".
    std::string widget;
    std::string family;
    std::string anchor = "top-left";
    /// Points from the anchored edges.
    int x = 0;
    int y = 0;

    /// The window role the host gives it: "todos-medium".
    std::string role() const { return widget + "-" + family; }
};

/// What a desktop session starts with.
struct HostSessionOptions {
    /// GDK_SCALE for every program the session starts; unset when absent, which the host takes as 1.
    std::optional<int> gdkScale;
    int screenWidth = 1366;
    int screenHeight = 768;
    /// The stand-in portal's colour scheme at start ("light", "dark", "default"); no portal when absent.
    std::optional<std::string> portalScheme;
    /// Whether the portal answers as an older one, with Read but without ReadOne.
    bool portalWithoutReadOne = false;
    /// The URL schemes the recorder is registered for.
    std::vector<std::string> handledSchemes = {"kelda", "https"};
    /// Whether the session has an accessibility bus, on which the hosts then offer their accessible objects.
    bool accessibility = false;
};

/// A desktop of its own for one test: an X server, a private session bus, optionally the stand-in
/// portal and the accessibility bus, the URL recorder, fresh XDG folders and a shared container, and
/// the hosts started on it.
/// Everything it started is stopped when it goes; a host must then end cleanly on SIGTERM, and
/// must have written no complaint of the toolkit (Gtk-CRITICAL, Gtk-WARNING, GLib-CRITICAL,
/// GLib-GObject-CRITICAL) to its stderr.
class HostSession {
public:
    /// The fixed clock every tool and host of the session runs with: a minute after the fixtures were written.
    static constexpr long long now = 1'765'000'060;
    /// The colour painted on the root window, which shows wherever no window covers it.
    static constexpr ScreenColor rootColor{255, 0, 255};

    explicit HostSession(HostSessionOptions options = {});
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    int scale() const { return options_.gdkScale.value_or(1); }
    VirtualDisplay& display() { return display_; }
    UrlRecorder& recorder() { return recorder_; }
    const std::filesystem::path& folder() const { return folder_.path(); }
    std::filesystem::path container() const { return folder() / "container"; }
    std::filesystem::path snapshotPath() const { return container() / "glance.json"; }
    std::filesystem::path hostSettingsPath() const { return folder() / "config" / "kelda-widgets" / "host.ini"; }
    /// The environment every program of the session starts with.
    const std::map<std::string, std::string>& environment() const { return environment_; }

    /// Writes host.ini where the host looks by default: one group per widget, then `extra` as it stands.
    void writeHostSettings(const std::vector<PlacedWidget>& widgets, std::string_view extra = {}) const;
    /// Puts `json` in place as glance.json the way the application should: written aside, renamed over.
    void replaceSnapshot(std::string_view json) const;

    /// Starts `kelda-widgets --container … --now … host` followed by `arguments`.
    ChildProcess& startHost(const std::vector<std::string>& arguments = {"--verbose"});
    /// Lets the session bus start `kelda-widgets --container … --now … host --verbose` when the host's
    /// name is called, as an installed host is started by D-Bus activation.
    void makeHostActivatable() const;
    /// Runs `kelda-widgets --container … --now …` followed by `arguments` to its end, killing it after `timeout`.
    Completion runTool(const std::vector<std::string>& arguments,
                       std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;

    /// Tells the stand-in portal to switch to `scheme`, and waits until the change went out on the bus.
    void setPortalScheme(const std::string& scheme);

    /// The window the host shows for `widget`, once it is mapped.
    std::optional<WindowInfo> waitForWindow(const PlacedWidget& widget,
                                            std::chrono::milliseconds timeout = std::chrono::seconds(30));
    /// The host's window with `role`, once it is mapped.
    std::optional<WindowInfo> waitForRole(const std::string& role,
                                          std::chrono::milliseconds timeout = std::chrono::seconds(30));
    /// Whether no window of the host has `role` any more, waiting up to `timeout` for that.
    bool waitUntilGone(const std::string& role, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    /// Whether a menu of the host is open, waiting up to `timeout` for one.
    bool waitForMenu(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    /// The host's windows once exactly `count` of them are mapped, or those there are after `timeout`.
    std::vector<WindowInfo> waitForWindowCount(std::size_t count,
                                               std::chrono::milliseconds timeout = std::chrono::seconds(30));
    /// The host's windows mapped now.
    std::vector<WindowInfo> hostWindows();

    /// What `render` draws for `widget` in `scheme` at the session's scale from `snapshot`, or from
    /// no snapshot at all when absent.
    Picture renderedFace(const PlacedWidget& widget, const std::string& scheme,
                         std::optional<std::string_view> snapshot) const;
    /// What the screen shows where `window` stands.
    Picture capture(const WindowInfo& window) { return display_.capture(window.geometry); }

    /// Whether the window shows `expected` within the goldens' tolerance, waiting up to `timeout`
    /// for it; on failure the last capture is written beside the expected picture, named `label`.
    ::testing::AssertionResult showsEventually(const WindowInfo& window, const Picture& expected,
                                               const std::string& label,
                                               std::chrono::milliseconds timeout = std::chrono::seconds(10));
    /// Whether the root window shows in each corner of the window, outside the rounded tile.
    ::testing::AssertionResult cornersShowRoot(const WindowInfo& window);

    /// Clicks at (x, y) points from the window's top-left corner.
    void click(const WindowInfo& window, double x, double y);

private:
    HostSessionOptions options_;
    TemporaryDirectory folder_;
    VirtualDisplay display_;
    SessionBus bus_;
    std::map<std::string, std::string> environment_;
    UrlRecorder recorder_;
    std::optional<ChildProcess> portal_;
    std::optional<AccessibilityBus> accessibilityBus_;
    std::vector<std::unique_ptr<ChildProcess>> hosts_;

    std::map<std::string, std::string> makeEnvironment() const;
};

/// Whether `actual` shows `expected` within the goldens' tolerance, looking only at the pixels
/// `expected` covers fully.
bool sameFace(const Picture& expected, const Picture& actual);

/// The content of a snapshot fixture in tests/desktop/data.
std::string fixture(const std::string& name);

/// Path of the kelda-widgets program under test.
std::string toolPath();

}  // namespace kelda::testing
