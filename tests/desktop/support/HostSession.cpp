#include "desktop/support/HostSession.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "desktop/support/DesktopInput.hpp"
#include "desktop/support/Eventually.hpp"
#include "desktop/support/FileChanges.hpp"
#include "kelda/BuildSettings.hpp"
#include "support/Sanitizers.hpp"

namespace kelda::testing {

namespace {

using namespace std::chrono_literals;

/// The name of the test running now, for the files a failure leaves behind.
std::string currentTestName() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) return "outside-a-test";
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& character : name) {
        if (character == '/') character = '-';
    }
    return name;
}

/// The toolkit's own complaints: each says the host misused it, whatever the test looked at.
constexpr std::string_view toolkitComplaints[] = {"Gtk-CRITICAL", "Gtk-WARNING", "GLib-CRITICAL",
                                                  "GLib-GObject-CRITICAL"};

void expectNoToolkitComplaint(const ChildProcess& host) {
    for (const std::string& line : host.errors().lines()) {
        for (const std::string_view complaint : toolkitComplaints) {
            if (line.find(complaint) != std::string::npos) {
                ADD_FAILURE() << "host " << host.id() << " complained: " << line;
                break;
            }
        }
    }
}

bool isHostWindow(const WindowInfo& window) {
    return window.viewable && (window.instanceName == "kelda-widgets" || window.className == "kelda-widgets");
}

}  // namespace

std::string toolPath() { return KELDA_TOOL; }

std::string fixture(const std::string& name) {
    const auto path = std::filesystem::path(KELDA_TEST_DATA) / "data" / name;
    if (!std::filesystem::is_regular_file(path)) throw std::runtime_error("no fixture " + path.string());
    return readText(path);
}

bool sameFace(const Picture& expected, const Picture& actual) {
    const PixelTolerance tolerance;
    return comparePictures(expected, actual, tolerance, PixelSelection::opaqueInExpected).within(tolerance);
}

HostSession::HostSession(HostSessionOptions options)
    : options_(std::move(options)),
      folder_("kelda-desktop"),
      display_(options_.screenWidth, options_.screenHeight),
      bus_(folder_.path() / "bus"),
      environment_(makeEnvironment()),
      recorder_(folder_.path() / "data", folder_.path() / "config", folder_.path() / "url-calls",
                options_.handledSchemes) {
    display_.paintRoot(rootColor);
    std::filesystem::create_directories(container());
    std::filesystem::create_directories(folder() / "home");
    std::filesystem::create_directories(folder() / "runtime");
    ::chmod((folder() / "runtime").c_str(), 0700);
    if (options_.accessibility) accessibilityBus_.emplace(environment_);
    if (options_.portalScheme) {
        std::vector<std::string> arguments = {KELDA_STAND_IN_PORTAL, "--scheme", *options_.portalScheme};
        if (options_.portalWithoutReadOne) arguments.emplace_back("--without-read-one");
        portal_.emplace(Command{arguments, environment_});
        if (!portal_->output().waitFor([](const std::string& line) { return line == "ready"; }, 0, 30s)) {
            throw std::runtime_error("the stand-in portal did not come up: " + portal_->errors().text());
        }
    }
}

HostSession::~HostSession() {
    for (const auto& host : hosts_) {
        const bool wasRunning = host->running();
        const ExitStatus status = host->stop(SIGTERM);
        if (wasRunning && status != ExitStatus::exited(0)) {
            ADD_FAILURE() << "host " << host->id() << " ended on SIGTERM with " << status;
        }
        expectNoToolkitComplaint(*host);
        if (::testing::Test::HasFailure()) {
            std::cerr << "--- standard error of host " << host->id() << " ("
                      << (wasRunning ? "stopped with " : "had ended by itself with ") << status << ")\n"
                      << host->errors().text() << "---\n";
        }
    }
}

std::map<std::string, std::string> HostSession::makeEnvironment() const {
    const char* path = ::getenv("PATH");
    std::map<std::string, std::string> environment = {
        {"PATH", path ? path : "/usr/bin:/bin"},
        {"HOME", (folder() / "home").string()},
        {"XDG_CONFIG_HOME", (folder() / "config").string()},
        {"XDG_DATA_HOME", (folder() / "data").string()},
        {"XDG_CACHE_HOME", (folder() / "cache").string()},
        {"XDG_RUNTIME_DIR", (folder() / "runtime").string()},
        {"DISPLAY", display_.name()},
        {"DBUS_SESSION_BUS_ADDRESS", bus_.address()},
        {"LANG", "C.UTF-8"},
        // No dconf: it does not run on the private bus, and would only be waited for.
        {"GSETTINGS_BACKEND", "memory"},
    };
    // A sanitized build's programs take the options the test run was given, suppressions included.
    environment = withSanitizerOptions(std::move(environment));
    // Nor does an accessibility bus unless asked for: without one the toolkit would only wait for it.
    if (!options_.accessibility) environment["NO_AT_BRIDGE"] = "1";
    if (options_.gdkScale) environment["GDK_SCALE"] = std::to_string(*options_.gdkScale);
    return environment;
}

void HostSession::writeHostSettings(const std::vector<PlacedWidget>& widgets, std::string_view extra) const {
    std::string text;
    for (const PlacedWidget& widget : widgets) {
        text += "[" + widget.role() + "]\nkind=" + widget.widget + "\nfamily=" + widget.family +
                "\nanchor=" + widget.anchor + "\nx=" + std::to_string(widget.x) + "\ny=" + std::to_string(widget.y) +
                "\n\n";
    }
    text += extra;
    writeText(hostSettingsPath(), text);
}

void HostSession::replaceSnapshot(std::string_view json) const { renameOver(snapshotPath(), json); }

ChildProcess& HostSession::startHost(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {toolPath(), "--container", container().string(), "--now", std::to_string(now),
                                        "host"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    hosts_.push_back(std::make_unique<ChildProcess>(Command{command, environment_}));
    return *hosts_.back();
}

void HostSession::makeHostActivatable() const {
    // The bus starts services with its own environment: the session's goes on the command line.
    std::string exec = "/usr/bin/env";
    for (const auto& [name, value] : environment_) exec += " " + name + "=" + value;
    exec += " " + toolPath() + " --container " + container().string() + " --now " + std::to_string(now) +
            " host --verbose";
    const std::string name = std::string(hostBundleIdentifier) + ".Widgets";
    writeText(SessionBus::servicesFolder(folder() / "bus") / (name + ".service"),
              "[D-BUS Service]\nName=" + name + "\nExec=" + exec + "\n");
}

Completion HostSession::runTool(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout) const {
    std::vector<std::string> command = {toolPath(), "--container", container().string(), "--now", std::to_string(now)};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runToCompletion({command, environment_}, timeout);
}

void HostSession::setPortalScheme(const std::string& scheme) {
    if (!portal_) throw std::logic_error("this session has no portal");
    const std::size_t from = portal_->output().count();
    portal_->write(scheme + "\n");
    if (!portal_->output().waitFor([](const std::string& line) { return line.starts_with("changed "); }, from, 10s)) {
        throw std::runtime_error("the stand-in portal did not change: " + portal_->errors().text());
    }
}

std::optional<WindowInfo> HostSession::waitForWindow(const PlacedWidget& widget, std::chrono::milliseconds timeout) {
    return waitForRole(widget.role(), timeout);
}

std::optional<WindowInfo> HostSession::waitForRole(const std::string& role, std::chrono::milliseconds timeout) {
    std::optional<WindowInfo> found;
    eventually(
        [&] {
            for (const WindowInfo& window : hostWindows()) {
                if (!found && window.role == role) found = window;
            }
            return found.has_value();
        },
        timeout);
    return found;
}

bool HostSession::waitUntilGone(const std::string& role, std::chrono::milliseconds timeout) {
    return eventually(
        [&] {
            return std::ranges::none_of(hostWindows(), [&](const WindowInfo& window) { return window.role == role; });
        },
        timeout);
}

std::vector<WindowInfo> HostSession::waitForWindowCount(std::size_t count, std::chrono::milliseconds timeout) {
    std::vector<WindowInfo> windows;
    eventually(
        [&] {
            windows = hostWindows();
            return windows.size() == count;
        },
        timeout);
    return windows;
}

bool HostSession::waitForMenu(std::chrono::milliseconds timeout) {
    // The toolkit's menus are windows of the host without a role; the pointer and keyboard are
    // the menu's from the moment it is mapped.
    return eventually(
        [&] {
            return std::ranges::any_of(hostWindows(), [](const WindowInfo& window) { return window.role.empty(); });
        },
        timeout);
}

std::vector<WindowInfo> HostSession::hostWindows() {
    std::vector<WindowInfo> found;
    for (WindowInfo& window : display_.windows()) {
        if (isHostWindow(window)) found.push_back(std::move(window));
    }
    return found;
}

Picture HostSession::renderedFace(const PlacedWidget& widget, const std::string& scheme,
                                  std::optional<std::string_view> snapshot) const {
    const auto renderContainer = folder() / "render-container";
    std::filesystem::create_directories(renderContainer);
    std::filesystem::remove(renderContainer / "glance.json");
    if (snapshot) writeText(renderContainer / "glance.json", *snapshot);
    const auto output = folder() / "expected.png";
    const Completion done =
        runToCompletion({{toolPath(), "--container", renderContainer.string(), "--now", std::to_string(now), "render",
                          widget.widget, "--family", widget.family, "--scheme", scheme, "--scale",
                          std::to_string(scale()), "-o", output.string()},
                         environment_});
    if (done.status != ExitStatus::exited(0)) {
        throw std::runtime_error("render " + widget.role() + " failed: " + done.err);
    }
    auto picture = decodePng(readBytes(output));
    if (!picture) throw std::runtime_error("render " + widget.role() + " wrote no PNG");
    return *std::move(picture);
}

::testing::AssertionResult HostSession::showsEventually(const WindowInfo& window, const Picture& expected,
                                                        const std::string& label, std::chrono::milliseconds timeout) {
    if (window.geometry.width != expected.width || window.geometry.height != expected.height) {
        return ::testing::AssertionFailure() << "the window is " << window.geometry << ", the face "
                                             << expected.width << "x" << expected.height;
    }
    const PixelTolerance tolerance;
    Picture actual;
    PictureComparison comparison;
    const bool shown = eventually(
        [&] {
            actual = capture(window);
            comparison = comparePictures(expected, actual, tolerance, PixelSelection::opaqueInExpected);
            return comparison.within(tolerance);
        },
        timeout);
    if (shown) return ::testing::AssertionSuccess();
    const std::string prefix = writeFailurePictures(std::filesystem::absolute("desktop-failures") / currentTestName(),
                                                    label, expected, actual, tolerance, PixelSelection::opaqueInExpected);
    return ::testing::AssertionFailure() << label << ": " << comparison.differing << " of " << comparison.compared
                                         << " pixels differ; see " << prefix << "-{expected,actual,diff}.png";
}

::testing::AssertionResult HostSession::cornersShowRoot(const WindowInfo& window) {
    // Well outside the 22-point corner radius: the corner triangles whose legs are 9 points long.
    const Picture actual = capture(window);
    const int reach = 9 * scale();
    std::size_t wrong = 0, looked = 0;
    for (int y = 0; y < reach; ++y) {
        for (int x = 0; x + y < reach; ++x) {
            for (const auto& [column, row] : {std::pair{x, y}, std::pair{actual.width - 1 - x, y},
                                             std::pair{x, actual.height - 1 - y},
                                             std::pair{actual.width - 1 - x, actual.height - 1 - y}}) {
                const std::size_t at = actual.offset(column, row);
                ++looked;
                if (actual.rgba[at] != rootColor.red || actual.rgba[at + 1] != rootColor.green ||
                    actual.rgba[at + 2] != rootColor.blue) {
                    ++wrong;
                }
            }
        }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " of " << looked
                                         << " pixels in the corners hide the root window";
}

void HostSession::click(const WindowInfo& window, double x, double y) {
    clickAt(display_, window.geometry.x + static_cast<int>(x * scale()),
            window.geometry.y + static_cast<int>(y * scale()));
}

}  // namespace kelda::testing
