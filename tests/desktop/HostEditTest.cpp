// Editing the desktop without editing a file: the gallery adds widgets, a drag moves one, its menu
// resizes or removes it, and every change lands in host.ini at once, the rest of the file as the
// person wrote it; a host.ini edited by hand is followed, and one with a fault is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "desktop/support/DesktopInput.hpp"
#include "desktop/support/Eventually.hpp"
#include "desktop/support/FileChanges.hpp"
#include "desktop/support/HostSession.hpp"

namespace kelda {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// Tall enough that the gallery shows every preview without scrolling.
constexpr int tallScreenHeight = 1800;

const PlacedWidget todosMedium{"todos", "medium", "top-left", 36, 40};

std::string pixel(int value) { return std::to_string(value); }

/// Where the top-left corner of `needle` shows in `haystack`: every pixel that is opaque in the
/// needle, within the goldens' tolerance.
std::optional<std::pair<int, int>> findPicture(const Picture& haystack, const Picture& needle) {
    const PixelTolerance tolerance;
    const auto colorAt = [](const Picture& picture, int x, int y) {
        const std::size_t at = picture.offset(x, y);
        return std::array<int, 3>{picture.rgba[at], picture.rgba[at + 1], picture.rgba[at + 2]};
    };
    const auto near = [&](const std::array<int, 3>& one, const std::array<int, 3>& other) {
        for (int channel = 0; channel < 3; ++channel) {
            if (std::abs(one[channel] - other[channel]) > tolerance.perChannel) return false;
        }
        return true;
    };
    std::vector<std::pair<int, int>> opaque;
    for (int y = 0; y < needle.height; ++y) {
        for (int x = 0; x < needle.width; ++x) {
            if (needle.rgba[needle.offset(x, y) + 3] == 255) opaque.emplace_back(x, y);
        }
    }
    if (opaque.empty()) return std::nullopt;
    // Pixels unlike the tile's background rule out almost every place before all pixels are compared.
    const auto background = colorAt(needle, opaque.front().first, opaque.front().second);
    std::vector<std::pair<int, int>> probes;
    for (const auto& at : opaque) {
        if (!near(colorAt(needle, at.first, at.second), background)) probes.push_back(at);
    }
    const std::size_t stride = std::max<std::size_t>(1, probes.size() / 32);
    std::vector<std::pair<int, int>> spread;
    for (std::size_t index = 0; index < probes.size(); index += stride) spread.push_back(probes[index]);
    const auto allowed = static_cast<std::size_t>(tolerance.share * static_cast<double>(opaque.size()));
    for (int top = 0; top + needle.height <= haystack.height; ++top) {
        for (int left = 0; left + needle.width <= haystack.width; ++left) {
            const auto matches = [&](std::pair<int, int> at) {
                return near(colorAt(needle, at.first, at.second), colorAt(haystack, left + at.first, top + at.second));
            };
            if (!std::ranges::all_of(spread, matches)) continue;
            std::size_t differing = 0;
            for (const auto& at : opaque) {
                if (!matches(at) && ++differing > allowed) break;
            }
            if (differing <= allowed) return std::pair{left, top};
        }
    }
    return std::nullopt;
}

/// What `render --preview` draws for `widget` in `family` and `scheme` from the session's container.
Picture renderedPreview(const HostSession& session, const std::string& widget, const std::string& family,
                        const std::string& scheme) {
    const auto output = session.folder() / ("preview-" + widget + "-" + family + "-" + scheme + ".png");
    const Completion done = session.runTool({"render", widget, "--family", family, "--scheme", scheme, "--preview",
                                             "--scale", "1", "-o", output.string()});
    if (done.status != ExitStatus::exited(0)) throw std::runtime_error("render --preview failed: " + done.err);
    auto picture = decodePng(readBytes(output));
    if (!picture) throw std::runtime_error("render --preview wrote no PNG");
    return *std::move(picture);
}

/// Opens the gallery with `kelda-widgets edit` and returns its window.
std::optional<WindowInfo> openGallery(HostSession& session) {
    const Completion done = session.runTool({"edit"}, 30s);
    EXPECT_EQ(done.status, ExitStatus::exited(0)) << done.err;
    return session.waitForRole("gallery");
}

/// Where each of the `expected` previews shows on the screen, in the gallery `window`, waiting up
/// to `timeout` for all of them; on failure the last capture is left in desktop-failures as `label`.
std::vector<std::optional<std::pair<int, int>>> findPreviews(HostSession& session, const WindowInfo& gallery,
                                                             const std::vector<Picture>& expected,
                                                             const std::string& label,
                                                             std::chrono::milliseconds timeout = 10s) {
    std::vector<std::optional<std::pair<int, int>>> found(expected.size());
    Picture shown;
    eventually(
        [&] {
            shown = session.capture(gallery);
            for (std::size_t index = 0; index < expected.size(); ++index) {
                if (!found[index]) found[index] = findPicture(shown, expected[index]);
            }
            return std::ranges::all_of(found, [](const auto& place) { return place.has_value(); });
        },
        timeout);
    if (!std::ranges::all_of(found, [](const auto& place) { return place.has_value(); })) {
        const auto path = std::filesystem::absolute("desktop-failures") / (label + ".png");
        std::filesystem::create_directories(path.parent_path());
        writeBytes(path, encodePicture(shown));
        ADD_FAILURE() << "the gallery did not show every preview; it showed " << path.string();
    }
    for (auto& place : found) {
        if (place) place = std::pair{gallery.geometry.x + place->first, gallery.geometry.y + place->second};
    }
    return found;
}

/// Whether two windows keep `gap` pixels apart.
bool apart(const PixelRect& one, const PixelRect& other, int gap) {
    return one.x >= other.x + other.width + gap || other.x >= one.x + one.width + gap ||
           one.y >= other.y + other.height + gap || other.y >= one.y + one.height + gap;
}

TEST(HostGallery, ShowGalleryListsEveryPreviewAsRenderDrawsItInTheCurrentScheme) {
    HostSession session({.screenHeight = tallScreenHeight, .portalScheme = "light"});
    session.writeHostSettings({{"ask", "small", "top-left", 16, 16}});
    session.replaceSnapshot(fixture("glance-morning.json"));
    session.startHost();
    ASSERT_TRUE(session.waitForWindow({"ask", "small"}));
    const auto gallery = openGallery(session);
    ASSERT_TRUE(gallery) << "no gallery window";
    EXPECT_EQ(gallery->title, "Widgets");

    // The bundle's order, each widget's families in the order it offers them.
    const std::vector<std::pair<std::string, std::string>> previews = {
        {"needs-ok", "small"}, {"needs-ok", "medium"}, {"numbers", "small"}, {"numbers", "medium"},
        {"todos", "small"},    {"todos", "medium"},    {"next-up", "small"}, {"next-up", "medium"},
        {"ask", "small"}};
    for (const std::string scheme : {"light", "dark"}) {
        SCOPED_TRACE(scheme);
        if (scheme == "dark") session.setPortalScheme("dark");
        std::vector<Picture> expected;
        for (const auto& [widget, family] : previews) {
            expected.push_back(renderedPreview(session, widget, family, scheme));
        }
        const auto found = findPreviews(session, *gallery, expected, "gallery-" + scheme);
        for (std::size_t index = 1; index < previews.size(); ++index) {
            SCOPED_TRACE(previews[index].first + " " + previews[index].second);
            if (!found[index] || !found[index - 1]) continue;
            // A widget's medium preview stands right of its small one; the next widget's below both.
            const bool sameWidget = previews[index].first == previews[index - 1].first;
            EXPECT_TRUE(sameWidget ? found[index]->second == found[index - 1]->second &&
                                         found[index]->first > found[index - 1]->first
                                   : found[index]->second > found[index - 1]->second)
                << "out of order";
        }
    }
}

TEST(HostGallery, ChoosingAPreviewAddsTheWidgetAtAFreeSpotKeepingTheFileAsWritten) {
    HostSession session({.screenHeight = tallScreenHeight});
    const std::string written =
        "# Placed by hand\n[host]\nscheme=light\n\n# the next meeting\n[next-up]\nkind=next-up\nfamily=small\n"
        "anchor=top-right\nx=16\ny=16\nsticker=yes\n";
    writeText(session.hostSettingsPath(), written);
    session.replaceSnapshot(fixture("glance-morning.json"));
    session.startHost();
    const auto nextUp = session.waitForWindow({"next-up", "small"});
    ASSERT_TRUE(nextUp);
    const auto gallery = openGallery(session);
    ASSERT_TRUE(gallery);

    const auto preview =
        findPreviews(session, *gallery, {renderedPreview(session, "todos", "medium", "light")}, "gallery").front();
    ASSERT_TRUE(preview);
    xdotool(session.display(), {"mousemove", "--sync", pixel(preview->first + 100), pixel(preview->second + 60), "click", "1"});
    const auto todos = session.waitForWindow({"todos", "medium"});
    ASSERT_TRUE(todos) << "no To-dos window came";
    // Below the next meeting, at the right edge, 16 points from it.
    EXPECT_EQ(todos->geometry, (PixelRect{1366 - 16 - 364, 16 + 170 + 16, 364, 170}));
    EXPECT_TRUE(apart(todos->geometry, nextUp->geometry, 16));
    EXPECT_TRUE(session.showsEventually(*todos, session.renderedFace({"todos", "medium"}, "light",
                                                                     fixture("glance-morning.json")),
                                        "added-todos"));
    EXPECT_EQ(readText(session.hostSettingsPath()),
              written + "\n[todos]\nkind=todos\nfamily=medium\nanchor=top-right\nx=16\ny=202\n");

    // The keyboard: the chosen preview keeps the focus, Tab goes on to the next one, Return chooses it.
    xdotool(session.display(), {"mousemove", "--sync", pixel(gallery->geometry.x + 30), pixel(gallery->geometry.y + 30)});
    xdotool(session.display(), {"key", "--delay", "100", "Tab", "Return"});
    ASSERT_TRUE(eventually([&] { return session.hostWindows().size() == 4; })) << "Tab, Return added nothing";
    EXPECT_NE(readText(session.hostSettingsPath()).find("\n[next-up 2]\nkind=next-up\nfamily=small\n"),
              std::string::npos)
        << readText(session.hostSettingsPath());

    // While the gallery is open a click on a row opens nothing; once it is closed with Escape, it does.
    session.click(*todos, 100, 45);
    sitOut(1s);  // what a link the click opened would take to arrive
    EXPECT_EQ(session.recorder().callCount(), 0u) << "a click opened a link while the gallery was open";
    xdotool(session.display(), {"mousemove", "--sync", pixel(gallery->geometry.x + 30), pixel(gallery->geometry.y + 30),
                      "key", "Escape"});
    EXPECT_TRUE(session.waitUntilGone("gallery")) << "Escape did not close the gallery";
    session.click(*todos, 100, 45);
    const auto call = session.recorder().waitForNewCall(10s);
    ASSERT_TRUE(call) << "a click opened nothing once the gallery was closed";
    EXPECT_EQ(*call, std::vector<std::string>{"kelda:///todos/1"});
}

TEST(HostArranging, ADragMovesTheWidgetSnappedSavesItAndARestartKeepsIt) {
    HostSession session;
    session.writeHostSettings({todosMedium});
    session.replaceSnapshot(fixture("glance-morning.json"));
    ChildProcess& host = session.startHost({"--scheme", "light"});
    const auto before = session.waitForWindow(todosMedium);
    ASSERT_TRUE(before);
    ASSERT_EQ(before->geometry.x, 36);

    // Picked up on a row with a link of its own, which the drag must not open.
    drag(session.display(), 36 + 100, 40 + 45, 100, 0);
    ASSERT_TRUE(eventually([&] { return readText(session.hostSettingsPath()).find("\nx=136\n") != std::string::npos; }))
        << readText(session.hostSettingsPath());
    EXPECT_EQ(readText(session.hostSettingsPath()),
              "[todos-medium]\nkind=todos\nfamily=medium\nanchor=top-left\nx=136\ny=40\n\n");
    // The window may stand where it was for a moment after the file says where it went.
    std::optional<WindowInfo> moved;
    EXPECT_TRUE(eventually([&] {
        moved = session.waitForWindow(todosMedium);
        return moved && moved->geometry == PixelRect{136, 40, 364, 170};
    })) << "the window stands at " << (moved ? moved->geometry : PixelRect{});
    ASSERT_TRUE(moved);
    sitOut();  // for a link the drag should not have opened
    EXPECT_EQ(session.recorder().callCount(), 0u) << "the drag opened a link";

    // A press let go where it was made is still a click (from elsewhere: xdotool waits for the pointer to move).
    xdotool(session.display(), {"mousemove", "--sync", "0", "0"});
    session.click(*moved, 100, 45);
    const auto call = session.recorder().waitForNewCall(10s);
    ASSERT_TRUE(call) << "a click opened nothing after the drag";
    EXPECT_EQ(*call, std::vector<std::string>{"kelda:///todos/1"});

    EXPECT_EQ(host.stop(), ExitStatus::exited(0)) << host.errors().text();
    ASSERT_TRUE(session.waitForWindowCount(0, 10s).empty());
    session.startHost({"--scheme", "light"});
    const auto restarted = session.waitForWindow(todosMedium);
    ASSERT_TRUE(restarted);
    EXPECT_EQ(restarted->geometry, (PixelRect{136, 40, 364, 170}));
}

TEST(HostArranging, TheMenuRemovesAWidgetAndItsGroupAndNothingElse) {
    HostSession session;
    const std::string written =
        "# Placed by hand\n[numbers]\nkind=numbers\nfamily=small\nx=16\ny=16\n\n# the to-dos, to go\n[todos]\n"
        "kind=todos\nfamily=small\nx=216\ny=16\ncolour=blue\n\n[ask]\nkind=ask\nx=416\ny=16\nsticker=yes\n";
    writeText(session.hostSettingsPath(), written);
    session.startHost({"--scheme", "light"});
    const auto todos = session.waitForWindow({"todos", "small"});
    ASSERT_TRUE(todos);
    ASSERT_EQ(session.waitForWindowCount(3).size(), 3u);

    xdotool(session.display(), {"mousemove", "--sync", pixel(todos->geometry.x + 80), pixel(todos->geometry.y + 80), "click",
                      "3"});
    ASSERT_TRUE(session.waitForMenu()) << "no menu opened";
    xdotool(session.display(), {"key", "r"});
    EXPECT_TRUE(session.waitUntilGone("todos-small")) << "the window stayed";
    EXPECT_TRUE(eventually([&] {
        return readText(session.hostSettingsPath()) ==
               "# Placed by hand\n[numbers]\nkind=numbers\nfamily=small\nx=16\ny=16\n\n[ask]\nkind=ask\nx=416\ny=16\n"
               "sticker=yes\n";
    })) << readText(session.hostSettingsPath());
    EXPECT_EQ(session.hostWindows().size(), 2u);
}

TEST(HostArranging, TheMenuShowsASmallWidgetMediumAndSavesTheFamily) {
    HostSession session;
    session.writeHostSettings({{"todos", "small", "top-left", 36, 40}});
    session.replaceSnapshot(fixture("glance-morning.json"));
    session.startHost({"--scheme", "light"});
    const auto small = session.waitForWindow({"todos", "small"});
    ASSERT_TRUE(small);

    // The Menu key opens the same menu as a right-click, for the window under the pointer.
    xdotool(session.display(), {"mousemove", "--sync", pixel(small->geometry.x + 80), pixel(small->geometry.y + 80), "key",
                      "Menu"});
    ASSERT_TRUE(session.waitForMenu()) << "no menu opened";
    xdotool(session.display(), {"key", "m"});
    const auto medium = session.waitForWindow({"todos", "medium"});
    ASSERT_TRUE(medium) << "no medium window came";
    EXPECT_EQ(medium->geometry, (PixelRect{36, 40, 364, 170}));
    EXPECT_TRUE(session.showsEventually(*medium, session.renderedFace({"todos", "medium"}, "light",
                                                                      fixture("glance-morning.json")),
                                        "todos-made-medium"));
    EXPECT_TRUE(session.waitUntilGone("todos-small"));
    EXPECT_EQ(readText(session.hostSettingsPath()),
              "[todos-small]\nkind=todos\nfamily=medium\nanchor=top-left\nx=36\ny=40\n\n");
}

TEST(HostSettingsFollow, AHandEditMovesAWidget) {
    struct Case {
        const char* how;
        std::function<void(const std::filesystem::path&, std::string_view)> save;
    };
    const Case cases[] = {
        {"renamed over", renameOver},
        {"written in place", writeText},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.how);
        HostSession session;
        session.writeHostSettings({todosMedium});
        session.startHost({"--scheme", "light"});
        ASSERT_TRUE(session.waitForWindow(todosMedium));

        each.save(session.hostSettingsPath(), "[todos]\nkind=todos\nfamily=medium\nanchor=bottom-right\nx=16\ny=16\n");
        EXPECT_TRUE(eventually([&] {
            const auto window = session.waitForWindow(todosMedium);
            return window && window->geometry == PixelRect{1366 - 16 - 364, 768 - 16 - 170, 364, 170};
        })) << "the window did not move";
        EXPECT_EQ(session.hostWindows().size(), 1u);
    }
}

TEST(HostSettingsFollow, AHandEditWithAFaultLeavesEverythingAsItWasAndSaysSoInOneLine) {
    HostSession session;
    session.writeHostSettings({todosMedium});
    ChildProcess& host = session.startHost({"--scheme", "light"});
    const auto before = session.waitForWindow(todosMedium);
    ASSERT_TRUE(before);
    const std::size_t linesBefore = host.errors().count();

    const std::string faulty = "[todos]\nkind=clock\nfamily=medium\nx=200\ny=40\n";
    renameOver(session.hostSettingsPath(), faulty);
    const auto line = host.errors().waitFor([](const std::string&) { return true; }, linesBefore, 10s);
    ASSERT_TRUE(line) << "nothing said what is wrong";
    EXPECT_NE(line->find("host.ini:2: [todos] kind: no widget 'clock'"), std::string::npos) << *line;
    sitOut(1s);  // for a second line that should not come
    EXPECT_EQ(host.errors().count(), linesBefore + 1) << host.errors().text();
    const auto after = session.waitForWindow(todosMedium);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->geometry, before->geometry);
    EXPECT_EQ(session.hostWindows().size(), 1u);
    EXPECT_EQ(readText(session.hostSettingsPath()), faulty);
}

TEST(HostSettingsFollow, AnUnknownKeyIsSaidOnceInOneLineNamingItsLineAndTheHostRunsOn) {
    HostSession session;
    const std::filesystem::path path = session.hostSettingsPath();
    writeText(path, "[todos-medium]\nkind=todos\nfamly=small\nfamily=medium\nanchor=top-left\nx=36\ny=40\n");
    // A snapshot, so that the host has nothing to say of a missing one among the lines counted here.
    session.replaceSnapshot(fixture("glance-morning.json"));
    ChildProcess& host = session.startHost({"--scheme", "light"});
    ASSERT_TRUE(session.waitForWindow(todosMedium)) << host.errors().text();
    const std::string placementKeys = " (try kind, family, anchor, x, y or monitor)";
    const std::string famly =
        "kelda-widgets: " + path.string() + ":3: [todos-medium] famly: unknown key, ignored" + placementKeys;
    EXPECT_TRUE(host.errors().waitFor([&](const std::string& line) { return line == famly; }, 0, 10s))
        << host.errors().text();

    // The host's own save reads back the same key, and a hand edit that keeps it adds another.
    drag(session.display(), todosMedium.x + 200, todosMedium.y + 150, 100, 0);
    ASSERT_TRUE(eventually([&] { return readText(path).find("\nx=136\n") != std::string::npos; })) << readText(path);
    EXPECT_NE(readText(path).find("\nfamly=small\n"), std::string::npos) << readText(path);
    renameOver(path, readText(path) + "colour=red\n");
    const std::string colour =
        "kelda-widgets: " + path.string() + ":8: [todos-medium] colour: unknown key, ignored" + placementKeys;
    EXPECT_TRUE(host.errors().waitFor([&](const std::string& line) { return line == colour; }, 0, 10s))
        << host.errors().text();
    sitOut(1s);  // for a line said again, which should not come
    EXPECT_EQ(host.errors().lines(), (std::vector<std::string>{famly, colour}));
    EXPECT_TRUE(host.running());
    EXPECT_EQ(session.hostWindows().size(), 1u);
}

/// Makes `folder` refuse new files, even to the superuser where the file system can: undone when it goes.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        ::chmod(folder_.c_str(), 0555);
        if (writable()) changeAttribute("+i");
    }
    ~ReadOnlyFolder() {
        changeAttribute("-i");
        ::chmod(folder_.c_str(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    /// Whether a new file can still be made in it.
    bool writable() const {
        const auto probe = folder_ / ".probe";
        const bool made = std::ofstream(probe).good();
        std::filesystem::remove(probe);
        return made;
    }

private:
    void changeAttribute(const char* change) const {
        const std::filesystem::path chattr = "/usr/bin/chattr";
        if (std::filesystem::exists(chattr)) runToCompletion({{chattr.string(), change, folder_.string()}, {}}, 10s);
    }

    std::filesystem::path folder_;
};

TEST(HostSettingsFollow, AnUnwritableHostIniShowsTheChangeAndSaysInOneLineThatItIsNotSaved) {
    HostSession session;
    session.writeHostSettings({todosMedium});
    const std::string written = readText(session.hostSettingsPath());
    ChildProcess& host = session.startHost({"--scheme", "light"});
    ASSERT_TRUE(session.waitForWindow(todosMedium));
    const ReadOnlyFolder folder(session.hostSettingsPath().parent_path());
    if (folder.writable()) GTEST_SKIP() << "cannot make a folder read-only here";
    const std::size_t linesBefore = host.errors().count();

    drag(session.display(), 36 + 200, 40 + 150, 100, 0);
    EXPECT_TRUE(eventually([&] {
        const auto window = session.waitForWindow(todosMedium);
        return window && window->geometry.x == 136;
    })) << "the window did not move";
    const auto line = host.errors().waitFor([](const std::string&) { return true; }, linesBefore, 10s);
    ASSERT_TRUE(line) << "nothing said that the change was not saved";
    EXPECT_NE(line->find("could not save " + session.hostSettingsPath().string() + ": "), std::string::npos) << *line;
    sitOut();  // for a second line that should not come
    EXPECT_EQ(host.errors().count(), linesBefore + 1) << host.errors().text();
    EXPECT_EQ(readText(session.hostSettingsPath()), written);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(session.hostSettingsPath().parent_path()),
                            std::filesystem::directory_iterator()),
              1)
        << "something was left beside host.ini";
}

TEST(HostEdit, WithoutAHostTheEditCommandSaysSoInOneLine) {
    HostSession session;
    const Completion done = session.runTool({"edit"}, 30s);
    EXPECT_EQ(done.status, ExitStatus::exited(1));
    EXPECT_EQ(done.errorLines, std::vector<std::string>{"kelda-widgets: no widget host is running"});
    EXPECT_EQ(done.out, "");
}

}  // namespace
}  // namespace kelda
