// The host under the window managers people run, each on an X server of its own: the same cases
// for every one of them, read back as a pager or a taskbar reads them, through the EWMH root
// properties, and as a person sees them, through the pixels.
#include <gtest/gtest.h>
#include <unistd.h>
// After the test framework, whose own None the X headers' macro would otherwise rename.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "desktop/support/DesktopInput.hpp"
#include "desktop/support/Eventually.hpp"
#include "desktop/support/FileChanges.hpp"
#include "desktop/support/HostSession.hpp"

namespace kelda {
namespace {

using namespace testing;
using namespace std::chrono_literals;

/// A window manager as a person starts it, and the one that replaces it.
struct WindowManager {
    const char* name;
    std::vector<std::string> command;
    std::map<std::string, std::string> environment = {};
};

void PrintTo(const WindowManager& manager, std::ostream* stream) { *stream << manager.name; }

const std::vector<WindowManager>& windowManagers() {
    static const std::vector<WindowManager> managers = {
        {"Openbox", {"openbox", "--replace", "--sm-disable"}},
        {"Xfwm4", {"xfwm4", "--replace", "--compositor=off", "--sm-client-disable"}},
        {"Mutter", {"mutter", "--x11", "--replace", "--sm-disable"}},
        {"KWin", {"kwin_x11", "--replace"}, {{"QT_QPA_PLATFORM", "xcb"}, {"KWIN_COMPOSE", "N"}}},
        // Plasma's default: compositing with OpenGL, here Mesa's software rasterizer on Xvfb.
        {"KWinComposited", {"kwin_x11", "--replace"}, {{"QT_QPA_PLATFORM", "xcb"}, {"KWIN_COMPOSE", "O2"}}},
    };
    return managers;
}

/// The one after `manager` in the table, which replaces it.
const WindowManager& successor(const WindowManager& manager) {
    const auto& managers = windowManagers();
    const auto found = std::find_if(managers.begin(), managers.end(),
                                    [&](const WindowManager& each) { return each.name == manager.name; });
    return managers[(static_cast<std::size_t>(found - managers.begin()) + 1) % managers.size()];
}

/// A desktop shell as a session starts it: the program that keeps the desktop's icon window, a
/// full-screen window of the desktop's kind, painted here in the root's colour.
struct DesktopShell {
    const char* name;
    std::vector<std::string> command;
    /// Files it reads, by path under XDG_CONFIG_HOME, and their text.
    std::map<std::string, std::string> configuration;
    /// A daemon the session runs for it first, by the paths it may lie at; none when empty.
    std::vector<std::string> daemon = {};
};

void PrintTo(const DesktopShell& shell, std::ostream* stream) { *stream << shell.name; }

const std::vector<DesktopShell>& desktopShells() {
    static const std::vector<DesktopShell> shells = {
        {"Pcmanfm",
         {"pcmanfm", "--desktop", "--profile", "kelda"},
         {{"pcmanfm/kelda/desktop-items-0.conf",
           "[*]\nwallpaper_mode=color\ndesktop_bg=#ff00ff\nshow_documents=0\nshow_trash=0\nshow_mounts=0\n"}}},
        // Its settings come from xfconfd, which a session's bus would start; the private bus starts nothing.
        {"Xfdesktop",
         {"xfdesktop", "--disable-wm-check", "--sm-client-disable"},
         {{"xfce4/xfconf/xfce-perchannel-xml/xfce4-desktop.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-desktop" version="1.0">
  <property name="desktop-icons" type="empty"><property name="style" type="int" value="0"/></property>
  <property name="backdrop" type="empty"><property name="screen0" type="empty">
    <property name="monitorscreen" type="empty"><property name="workspace0" type="empty">
      <property name="color-style" type="int" value="0"/>
      <property name="image-style" type="int" value="0"/>
      <property name="rgba1" type="array">
        <value type="double" value="1"/><value type="double" value="0"/><value type="double" value="1"/><value type="double" value="1"/>
      </property>
    </property></property>
  </property></property>
</channel>
)"}},
         {"/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd", "/usr/lib/xfce4/xfconf/xfconfd"}},
    };
    return shells;
}

const PlacedWidget todos{"todos", "small", "top-left", 40, 60};
const PixelRect todosRect{40, 60, 170, 170};

/// Where `program` is found on PATH; the name as it is when nowhere.
std::string programPath(const std::string& program) {
    const char* path = ::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path found = std::filesystem::path(folder) / program;
        if (::access(found.c_str(), X_OK) == 0) return found.string();
    }
    return program;
}

bool installed(const std::string& program) { return programPath(program) != program; }

/// What the window manager tells a pager about the session's windows, read from the root window.
class Ewmh {
public:
    explicit Ewmh(const std::string& display) : connection_(XOpenDisplay(display.c_str())) {
        if (!connection_) throw std::runtime_error("cannot open " + display);
    }
    ~Ewmh() { XCloseDisplay(connection_); }
    Ewmh(const Ewmh&) = delete;
    Ewmh& operator=(const Ewmh&) = delete;

    /// The numbers of a CARDINAL or WINDOW property of `window` (the root when 0).
    std::vector<unsigned long> numbers(const char* name, Window window = 0) {
        if (!window) window = DefaultRootWindow(connection_);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> values;
        XSync(connection_, False);
        if (XGetWindowProperty(connection_, window, XInternAtom(connection_, name, False), 0, 4096, False,
                               AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            data && format == 32) {
            const auto* items = reinterpret_cast<const unsigned long*>(data);
            values.assign(items, items + count);
        }
        if (data) XFree(data);
        return values;
    }
    std::optional<unsigned long> number(const char* name, Window window = 0) {
        const auto values = numbers(name, window);
        return values.empty() ? std::nullopt : std::optional(values.front());
    }
    /// The windows the window manager manages.
    std::vector<Window> clients() {
        const auto values = numbers("_NET_CLIENT_LIST");
        return {values.begin(), values.end()};
    }
    std::string role(Window window) {
        XTextProperty text{};
        std::string found;
        if (XGetTextProperty(connection_, window, &text, XInternAtom(connection_, "WM_WINDOW_ROLE", False)) &&
            text.value) {
            found = reinterpret_cast<const char*>(text.value);
            XFree(text.value);
        }
        return found;
    }
    std::string className(Window window) {
        XClassHint hint{};
        std::string found;
        if (XGetClassHint(connection_, window, &hint)) {
            found = hint.res_class ? hint.res_class : "";
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        return found;
    }
    /// The managed window whose role is `role`, or of class `className` when no role is given.
    std::optional<Window> client(const std::string& role, const std::string& className = {}) {
        for (const Window window : clients()) {
            if (role.empty() ? this->className(window) == className : this->role(window) == role) return window;
        }
        return std::nullopt;
    }
    /// Whether the window is of the desktop's kind, as a desktop shell's icon window is.
    bool desktopKind(Window window) {
        const auto types = numbers("_NET_WM_WINDOW_TYPE", window);
        const Atom desktop = XInternAtom(connection_, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
        return std::find(types.begin(), types.end(), desktop) != types.end();
    }
    /// A desktop-kind window the window manager manages that is not the host's.
    std::optional<Window> iconWindow() {
        for (const Window window : clients()) {
            if (className(window) != "kelda-widgets" && desktopKind(window)) return window;
        }
        return std::nullopt;
    }
    /// Where the window stands on the root, and whether it is mapped and viewable.
    std::optional<WindowInfo> info(Window window) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(connection_, window, &attributes)) return std::nullopt;
        WindowInfo info;
        info.id = window;
        Window child = 0;
        XTranslateCoordinates(connection_, window, DefaultRootWindow(connection_), 0, 0, &info.geometry.x,
                              &info.geometry.y, &child);
        info.geometry.width = attributes.width;
        info.geometry.height = attributes.height;
        info.viewable = attributes.map_state == IsViewable;
        return info;
    }
    /// Whether `lower` stands below `upper`, as the frames the window manager put them in are stacked
    /// on the root: what the screen shows, whether or not the window manager keeps a stacking list.
    bool below(Window lower, Window upper) {
        XSync(connection_, False);
        const auto order = rootChildren();
        const auto a = std::find(order.begin(), order.end(), topLevel(lower));
        const auto b = std::find(order.begin(), order.end(), topLevel(upper));
        return a != order.end() && b != order.end() && a < b;
    }

private:
    Display* connection_;

    /// The root's children, bottom to top.
    std::vector<Window> rootChildren() {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        std::vector<Window> found;
        if (XQueryTree(connection_, DefaultRootWindow(connection_), &root, &parent, &children, &count)) {
            found.assign(children, children + count);
        }
        if (children) XFree(children);
        return found;
    }

    /// The root's child that holds `window`: its frame, or itself when not framed.
    Window topLevel(Window window) {
        while (true) {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(connection_, window, &root, &parent, &children, &count)) return window;
            if (children) XFree(children);
            if (parent == root || parent == 0) return window;
            window = parent;
        }
    }
};

/// A desktop of its own for each test, run by a window manager of the parameter's.
template <class Parameter>
class ManagedDesktop : public ::testing::TestWithParam<Parameter> {
protected:
    HostSession session_;
    Ewmh ewmh_{session_.display().name()};
    std::vector<std::unique_ptr<ChildProcess>> programs_;

    virtual const WindowManager& windowManager() const = 0;

    void SetUp() override {
        const WindowManager& manager = windowManager();
        if (!installed(manager.command.front())) {
            GTEST_SKIP() << manager.command.front() << " is not installed: scripts/setup.sh installs it";
        }
        startManager(manager);
        session_.replaceSnapshot(fixture("glance-morning.json"));
        session_.writeHostSettings({todos});
    }

    void TearDown() override {
        for (auto& program : programs_) program->stop(SIGKILL);
    }

    ChildProcess& start(const std::vector<std::string>& arguments,
                        const std::map<std::string, std::string>& extra = {}) {
        auto environment = session_.environment();
        for (const auto& [name, value] : extra) environment[name] = value;
        std::vector<std::string> command = arguments;
        command.front() = programPath(command.front());
        programs_.push_back(std::make_unique<ChildProcess>(Command{command, environment}));
        return *programs_.back();
    }

    /// Starts `manager`, and waits until it owns the screen's selection and says so on the root.
    void startManager(const WindowManager& manager) {
        const auto before = ewmh_.number("_NET_SUPPORTING_WM_CHECK");
        ChildProcess& process = start(manager.command, manager.environment);
        const bool up = eventually(
            [&] {
                const auto check = ewmh_.number("_NET_SUPPORTING_WM_CHECK");
                return check && check != before && ewmh_.number("_NET_SUPPORTING_WM_CHECK", *check) == check;
            },
            30s);
        ASSERT_TRUE(up) << manager.name << " did not come up: " << process.errors().text();
        sitOut();  // settles its first stacking and workspaces
    }

    /// The widget's window once the window manager manages it and the host has drawn it.
    WindowInfo widget() {
        std::optional<Window> window;
        EXPECT_TRUE(eventually([&] { return (window = ewmh_.client(todos.role())).has_value(); }, 30s))
            << "the window manager manages no widget window";
        if (!window) throw std::runtime_error("no widget window");
        std::optional<WindowInfo> info;
        eventually([&] { return (info = ewmh_.info(*window)) && info->viewable; });
        return *info;
    }

    /// An ordinary application window, by default over the widget's lower-right part.
    Window application(const std::string& geometry = "300x200+150+150") {
        start({"xmessage", "-geometry", geometry, "an application"});
        std::optional<Window> window;
        EXPECT_TRUE(eventually([&] { return (window = ewmh_.client({}, "Xmessage")).has_value(); }, 30s));
        if (!window) throw std::runtime_error("no application window");
        return *window;
    }

    ::testing::AssertionResult showsFace(const WindowInfo& window) {
        WindowInfo shown = window;
        shown.geometry = todosRect;
        return session_.showsEventually(shown, session_.renderedFace(todos, "light", fixture("glance-morning.json")),
                                        std::string(windowManager().name) + "-todos");
    }

    void wmctrl(const std::vector<std::string>& arguments) {
        std::vector<std::string> command = {programPath("wmctrl")};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const Completion done = runToCompletion({command, session_.environment()});
        ASSERT_EQ(done.status, ExitStatus::exited(0)) << done.err;
    }

    /// Switches to the second of three workspaces: neither the first nor the last, where a window
    /// manager may leave a window it knows not to be on every one.
    void switchToSecondWorkspace() {
        wmctrl({"-n", "3"});
        wmctrl({"-s", "1"});
        ASSERT_TRUE(eventually([&] { return ewmh_.number("_NET_CURRENT_DESKTOP") == 1UL; }))
            << windowManager().name << " did not switch to the second workspace";
    }

    static std::string hex(Window window) {
        char text[32];
        std::snprintf(text, sizeof text, "0x%lx", window);
        return text;
    }
};

class WindowManagers : public ManagedDesktop<WindowManager> {
protected:
    const WindowManager& windowManager() const override { return GetParam(); }
};

TEST_P(WindowManagers, KeepWidgetsWhereHostIniPlacesThem) {
    session_.startHost();
    const WindowInfo window = widget();
    EXPECT_EQ(window.geometry, todosRect);
    EXPECT_TRUE(showsFace(window));
}

TEST_P(WindowManagers, KeepWidgetsBelowApplicationsAfterAClickOnThem) {
    const Window other = application();
    session_.startHost();
    const WindowInfo window = widget();
    clickAt(session_.display(), todosRect.x + 20, todosRect.y + 160);
    sitOut();  // a raise the click might bring
    EXPECT_TRUE(ewmh_.below(window.id, other));
    EXPECT_EQ(ewmh_.info(window.id)->geometry, todosRect);
}

TEST_P(WindowManagers, ShowWidgetsOnEveryWorkspace) {
    session_.startHost();
    const WindowInfo window = widget();
    switchToSecondWorkspace();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(eventually([&] { return ewmh_.info(window.id)->viewable; }));
    EXPECT_TRUE(showsFace(window));
}

TEST_P(WindowManagers, ShowWidgetsWhileTheDesktopIsShown) {
    session_.startHost();
    const WindowInfo window = widget();
    wmctrl({"-k", "on"});
    ASSERT_TRUE(eventually([&] { return ewmh_.number("_NET_SHOWING_DESKTOP") == 1UL; }));
    sitOut();  // the window manager hiding windows for the desktop
    EXPECT_TRUE(ewmh_.info(window.id)->viewable);
    EXPECT_TRUE(showsFace(window));
}

TEST_P(WindowManagers, LeaveTheKeyboardWhereItIsOnStartAndReload) {
    const Window other = application();
    wmctrl({"-i", "-a", hex(other)});
    ASSERT_TRUE(eventually([&] { return ewmh_.number("_NET_ACTIVE_WINDOW") == other; }));
    session_.startHost();
    const WindowInfo window = widget();
    sitOut(2 * quietSpan);  // a focus the new windows might take
    EXPECT_EQ(ewmh_.number("_NET_ACTIVE_WINDOW"), other) << "after the start";
    // Another family by hand makes another window.
    PlacedWidget medium = todos;
    medium.family = "medium";
    session_.writeHostSettings({medium});
    ASSERT_TRUE(eventually([&] { return ewmh_.client(medium.role()).has_value(); }, 30s));
    sitOut(2 * quietSpan);  // a focus the new window might take
    EXPECT_EQ(ewmh_.number("_NET_ACTIVE_WINDOW"), other) << "after host.ini was edited";
}

TEST_P(WindowManagers, KeepWidgetsTheWindowManagerIsAskedToClose) {
    session_.startHost();
    const WindowInfo window = widget();
    const std::string before = readText(session_.hostSettingsPath());
    wmctrl({"-i", "-c", hex(window.id)});
    sitOut(2 * quietSpan);  // the window going, and host.ini written
    const auto after = ewmh_.info(window.id);
    ASSERT_TRUE(after.has_value()) << "the widget's window is gone";
    EXPECT_TRUE(after->viewable);
    EXPECT_TRUE(showsFace(window));
    EXPECT_EQ(readText(session_.hostSettingsPath()), before);
}

TEST_P(WindowManagers, HandWidgetsAsTheyStandToTheNextWindowManager) {
    const Window other = application();
    session_.startHost();
    const WindowInfo window = widget();
    startManager(successor(windowManager()));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(eventually([&] { return ewmh_.client(todos.role()).has_value(); }, 30s));
    clickAt(session_.display(), todosRect.x + 20, todosRect.y + 160);
    sitOut();  // a raise the click might bring
    EXPECT_TRUE(ewmh_.below(window.id, other));
    EXPECT_EQ(ewmh_.info(window.id)->geometry, todosRect);
    switchToSecondWorkspace();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(eventually([&] { return ewmh_.info(window.id)->viewable; })) << "not on every workspace";
}

INSTANTIATE_TEST_SUITE_P(X11, WindowManagers, ::testing::ValuesIn(windowManagers()),
                         [](const auto& each) { return std::string(each.param.name); });

/// A window manager beside a desktop shell, whose icon window stands in the same layer as the
/// widgets' windows, and which many window managers raise when it is clicked.
class DesktopShells : public ManagedDesktop<std::tuple<WindowManager, DesktopShell>> {
protected:
    const WindowManager& windowManager() const override { return std::get<0>(GetParam()); }
    const DesktopShell& shell() const { return std::get<1>(GetParam()); }

    void SetUp() override {
        if (!installed(shell().command.front())) {
            GTEST_SKIP() << shell().command.front() << " is not installed: scripts/setup.sh installs it";
        }
        for (const auto& [path, text] : shell().configuration) {
            writeText(session_.folder() / "config" / path, text);
        }
        ManagedDesktop::SetUp();
        if (shell().daemon.empty()) return;
        const auto daemon = std::find_if(shell().daemon.begin(), shell().daemon.end(),
                                         [](const std::string& path) { return ::access(path.c_str(), X_OK) == 0; });
        ASSERT_NE(daemon, shell().daemon.end()) << shell().name << " needs " << shell().daemon.front();
        start({*daemon});
    }

    /// Starts the shell, and waits until its icon window is up and has been drawn.
    void startShell() {
        ChildProcess& process = start(shell().command);
        shell_ = &process;
        ASSERT_TRUE(eventually([&] { return ewmh_.iconWindow().has_value(); }, 30s))
            << shell().name << " showed no icon window: " << process.errors().text();
        sitOut();  // its first drawing, and the window manager stacking it
    }

    void stopShell() {
        if (shell_) shell_->stop(SIGTERM);
        ASSERT_TRUE(eventually([&] { return !ewmh_.iconWindow().has_value(); }, 10s))
            << shell().name << " left its icon window behind";
    }

    /// A click on the desktop, away from the widget and the application, each time at another
    /// point: xdotool waits in vain for a pointer sent where it already is.
    void clickTheDesktop() {
        clickAt(session_.display(), 900 + 10 * clicks_++, 500);
        sitOut();  // a raise the click might bring
    }

    ChildProcess* shell_ = nullptr;
    int clicks_ = 0;
};

TEST_P(DesktopShells, KeepWidgetsOverTheIconWindowAndBelowApplications) {
    // Beside the widget, so that the widget's face shows whole.
    const Window other = application("300x200+400+150");
    startShell();
    if (HasFatalFailure()) return;
    session_.startHost();
    const WindowInfo window = widget();
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"at the start", [] {}},
        {"after a click on the desktop", [&] { clickTheDesktop(); }},
        {"after the shell started again",
         [&] {
             stopShell();
             startShell();
         }},
        {"after a click on the desktop shown anew", [&] { clickTheDesktop(); }},
        {"after another window manager came",
         [&] {
             startManager(successor(windowManager()));
             clickTheDesktop();
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        if (HasFatalFailure()) return;
        EXPECT_TRUE(showsFace(window));
        EXPECT_TRUE(ewmh_.below(*ewmh_.iconWindow(), window.id)) << "the icon window stands over the widget";
        EXPECT_TRUE(ewmh_.below(window.id, other)) << "the widget stands over the application";
        EXPECT_EQ(ewmh_.info(window.id)->geometry, todosRect);
    }
}

TEST_P(DesktopShells, KeepWidgetsOverAnIconWindowThatCameAfterThem) {
    session_.startHost();
    const WindowInfo window = widget();
    startShell();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(showsFace(window));
    EXPECT_TRUE(session_.cornersShowRoot(window)) << "the icon window's colour shows in no corner";
    clickTheDesktop();
    EXPECT_TRUE(showsFace(window));
    EXPECT_TRUE(ewmh_.below(*ewmh_.iconWindow(), window.id)) << "the icon window stands over the widget";
}

INSTANTIATE_TEST_SUITE_P(X11, DesktopShells,
                         ::testing::Combine(::testing::ValuesIn(windowManagers()), ::testing::ValuesIn(desktopShells())),
                         [](const auto& each) {
                             return std::string(std::get<0>(each.param).name) + std::get<1>(each.param).name;
                         });

}  // namespace
}  // namespace kelda
