// The host given more than a desktop holds: thousands of groups in host.ini, few file descriptors,
// coordinates no screen has, a host.ini that is no text at all, a gallery asked for one widget too
// many, a snapshot of a gigabyte and a count of sixteen digits.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "desktop/support/DesktopInput.hpp"
#include "desktop/support/Eventually.hpp"
#include "desktop/support/FileChanges.hpp"
#include "desktop/support/HostSession.hpp"
#include "support/Sanitizers.hpp"

namespace kelda {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// As many widgets as the host places; the groups after them are left off the desktop.
constexpr std::size_t placedAtMost = 100;

/// host.ini with `count` small to-do widgets in groups named `prefix` and their index, spread over the screen.
std::string manyGroups(std::size_t count, const std::string& prefix) {
    std::string text;
    for (std::size_t index = 0; index < count; ++index) {
        text += "[" + prefix + std::to_string(index) + "]\nkind=todos\nfamily=small\nx=" +
                std::to_string(index % 6 * 190) + "\ny=" + std::to_string(index / 6 % 4 * 190) + "\n";
    }
    return text;
}

/// The host's line naming `group` as the first one over the cap, waited for up to `timeout`.
std::optional<std::string> capLine(const ChildProcess& host, const std::string& group,
                                   std::chrono::milliseconds timeout = 60s) {
    return host.errors().waitFor(
        [&](const std::string& line) { return line.find("[" + group + "]") != std::string::npos; }, 0, timeout);
}

/// Whether the host, started with --verbose, has drawn `count` frames, waiting up to `timeout`.
bool drawsFrames(const ChildProcess& host, std::size_t count, std::chrono::milliseconds timeout = 60s) {
    return eventually(
        [&] {
            return std::ranges::count_if(host.errors().lines(), [](const std::string& line) {
                       return line.find(" frame ") != std::string::npos;
                   }) >= static_cast<std::ptrdiff_t>(count);
        },
        timeout);
}

std::size_t openDescriptors(pid_t process) {
    const auto folder = std::filesystem::path("/proc") / std::to_string(process) / "fd";
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(HostileScale, TenThousandGroupsPlaceTheFirstOnesAndTheHostStillEndsAtOnce) {
    HostSession session;
    writeText(session.hostSettingsPath(), manyGroups(10'000, "w"));
    ChildProcess& host = session.startHost();

    const std::optional<std::string> line = capLine(host, "w" + std::to_string(placedAtMost));
    ASSERT_TRUE(line) << "no line names the first group over the cap:\n" << host.errors().text().substr(0, 2000);
    EXPECT_TRUE(line->starts_with("kelda-widgets: ")) << *line;
    EXPECT_EQ(session.waitForWindowCount(placedAtMost, 60s).size(), placedAtMost);
    EXPECT_TRUE(drawsFrames(host, placedAtMost));
    ASSERT_TRUE(host.running());

    const auto signalled = std::chrono::steady_clock::now();
    const ExitStatus status = host.stop(SIGTERM, 5s);
    const auto took = std::chrono::steady_clock::now() - signalled;
    EXPECT_EQ(status, ExitStatus::exited(0));
    EXPECT_LT(took, promptly(1s)) << "SIGTERM took " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                        << " ms";
}

TEST(HostileScale, AThousandGroupsHoldFewFileDescriptors) {
    HostSession session;
    writeText(session.hostSettingsPath(), manyGroups(1'000, "w"));
    ChildProcess& host = session.startHost();

    EXPECT_EQ(session.waitForWindowCount(placedAtMost, 60s).size(), placedAtMost);
    ASSERT_TRUE(host.running()) << host.errors().text();
    // The display, the buses, the file watches and the main loops' wake-ups; none per widget.
    EXPECT_LT(openDescriptors(host.id()), 64u);
}

/// Groups at start and after host.ini is edited, under a limit of open files below one per group.
struct FewFilesCase {
    const char* name;
    std::size_t atStart;
    std::size_t edited;
};

void PrintTo(const FewFilesCase& each, std::ostream* out) { *out << each.name; }

class HostileScaleFewFiles : public ::testing::TestWithParam<FewFilesCase> {};

TEST_P(HostileScaleFewFiles, TheHostKeepsRunning) {
    constexpr unsigned long openFileLimit = 256;
    HostSession session;
    writeText(session.hostSettingsPath(), manyGroups(GetParam().atStart, "w"));
    std::vector<std::string> command = {toolPath(), "--container", session.container().string(), "--now",
                                        std::to_string(HostSession::now), "host"};
    ChildProcess host(Command{command, session.environment(), openFileLimit});

    const std::size_t shown = std::min(GetParam().atStart, placedAtMost);
    EXPECT_EQ(session.waitForWindowCount(shown, 60s).size(), shown);
    ASSERT_TRUE(host.running()) << host.errors().text();

    writeText(session.hostSettingsPath(), manyGroups(GetParam().edited, "v"));
    ASSERT_TRUE(capLine(host, "v" + std::to_string(placedAtMost))) << host.errors().text();
    EXPECT_EQ(session.waitForWindowCount(placedAtMost, 60s).size(), placedAtMost);
    EXPECT_TRUE(host.running()) << host.errors().text();
    EXPECT_EQ(host.stop(), ExitStatus::exited(0));
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileScaleFewFiles,
                         ::testing::Values(FewFilesCase{"ThreeHundredAtStart", 300, 300},
                                           FewFilesCase{"ThreeHundredByAnEdit", 3, 300}),
                         [](const auto& each) { return std::string(each.param.name); });

/// A host.ini the host refuses at start, and what its one line must name: the line, and what is there.
struct RefusedCase {
    const char* name;
    std::string text;
    int line;
    const char* names;
};

void PrintTo(const RefusedCase& each, std::ostream* out) { *out << each.name; }

class HostileScaleRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(HostileScaleRefused, InOneBoundedLine) {
    HostSession session;
    writeText(session.hostSettingsPath(), GetParam().text);
    const Completion done = session.runTool({"host"});

    EXPECT_EQ(done.status, ExitStatus::exited(2));
    ASSERT_EQ(done.errorLines.size(), 1u) << done.err.substr(0, 2000);
    const std::string& line = done.errorLines.front();
    EXPECT_TRUE(line.starts_with("kelda-widgets: " + session.hostSettingsPath().string() + ":" +
                                 std::to_string(GetParam().line) + ": "))
        << line;
    EXPECT_NE(line.find(GetParam().names), std::string::npos) << line;
    // The path, the group, the key and what is wrong, around at most 200 quoted characters.
    EXPECT_LT(line.size(), session.hostSettingsPath().string().size() + 400) << line;
    EXPECT_TRUE(std::ranges::none_of(line, [](unsigned char byte) { return byte < 0x20 || byte == 0x7f; }))
        << "control bytes in: " << line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileScaleRefused,
    ::testing::Values(
        RefusedCase{"XBeyondAnyScreen", "[todos]\nkind=todos\nx=1e30\n", 3, "[todos] x"},
        RefusedCase{"ControlBytesInALongValue",
                    "[todos]\nkind=\x01\x1b[2J\x7f" + std::string(5000, 'A') + "\n", 2, "[todos] kind"},
        RefusedCase{"ControlBytesInALongLine", "[todos]\n\x01\x02\x1b[2J" + std::string(5000, 'B') + "\n", 2,
                    "contains line"}),
    [](const auto& each) { return std::string(each.param.name); });

/// The widget windows the host shows, leaving out the gallery.
std::vector<WindowInfo> widgetWindows(HostSession& session) {
    std::vector<WindowInfo> windows = session.hostWindows();
    std::erase_if(windows, [](const WindowInfo& window) { return window.role == "gallery" || window.role.empty(); });
    return windows;
}

TEST(HostileScale, TheGalleryAddsNoWidgetPastTheCapAndSaysSo) {
    HostSession session;
    writeText(session.hostSettingsPath(), manyGroups(placedAtMost, "w"));
    ChildProcess& host = session.startHost({"--scheme", "light"});
    ASSERT_EQ(session.waitForWindowCount(placedAtMost, 60s).size(), placedAtMost);
    const std::string written = readText(session.hostSettingsPath());

    ASSERT_EQ(session.runTool({"edit"}, 30s).status, ExitStatus::exited(0));
    const auto gallery = session.waitForRole("gallery");
    ASSERT_TRUE(gallery) << "no gallery";
    // The keyboard chooses the first preview, as a click would.
    xdotool(session.display(), {"windowfocus", "--sync", std::to_string(gallery->id)});
    xdotool(session.display(), {"key", "--delay", "100", "Tab", "Return"});
    const auto line = host.errors().waitFor(
        [](const std::string& each) { return each.find("cannot add") != std::string::npos; }, 0, 10s);
    ASSERT_TRUE(line) << "nothing said of the widget not added:\n" << host.errors().text().substr(0, 2000);
    EXPECT_NE(line->find("100 widgets at most"), std::string::npos) << *line;
    sitOut();
    EXPECT_EQ(widgetWindows(session).size(), placedAtMost);
    EXPECT_EQ(readText(session.hostSettingsPath()), written);
}

/// The host's peak resident memory (VmHWM), in bytes.
std::size_t peakMemory(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) return std::stoul(line.substr(6)) * 1024;
    }
    throw std::runtime_error("no VmHWM for process " + std::to_string(process));
}

TEST(HostileScale, ASnapshotPastTheSizeBoundIsRefusedAtOnceInOneLine) {
    const PlacedWidget todos{"todos", "medium", "top-left", 16, 16};
    HostSession session;
    session.writeHostSettings({todos});
    session.replaceSnapshot(fixture("glance-morning.json"));
    ChildProcess& host = session.startHost({"--scheme", "light"});
    const auto window = session.waitForWindow(todos);
    ASSERT_TRUE(window);
    ASSERT_TRUE(session.showsEventually(*window, session.renderedFace(todos, "light", fixture("glance-morning.json")),
                                        "morning"));

    // A gigabyte that takes no room on the disk: a hole.
    const auto sparse = session.container() / ".glance.json.sparse";
    { std::ofstream{sparse}; }
    std::filesystem::resize_file(sparse, std::uintmax_t{1} << 30);
    std::filesystem::rename(sparse, session.snapshotPath());
    const auto replaced = std::chrono::steady_clock::now();
    EXPECT_TRUE(session.showsEventually(*window, session.renderedFace(todos, "light", std::nullopt), "signed-out"));
    EXPECT_LT(std::chrono::steady_clock::now() - replaced, promptly(1s)) << "the host read the gigabyte";
    const std::vector<std::string> lines = host.errors().lines();
    ASSERT_EQ(lines.size(), 1u) << host.errors().text();
    EXPECT_TRUE(lines[0].starts_with("kelda-widgets: " + session.snapshotPath().string() + ": larger than 256 MiB"))
        << lines[0];
    EXPECT_LT(peakMemory(host.id()), std::size_t{256} << 20);
}

/// The rows of `picture` from row `top` on.
Picture rowsFrom(const Picture& picture, int top) {
    Picture rows{.width = picture.width, .height = picture.height - top};
    rows.rgba.assign(picture.rgba.begin() + static_cast<std::ptrdiff_t>(picture.offset(0, top)), picture.rgba.end());
    return rows;
}

TEST(HostileScale, ALongCountKeepsTheHeaderOnOneLine) {
    HostSession session;
    const PlacedWidget todos{"todos", "small", "top-left", 16, 16};
    nlohmann::json snapshot = nlohmann::json::parse(fixture("glance-morning.json"));
    snapshot["glance"]["todos"]["count"] = 12;
    const Picture twelve = session.renderedFace(todos, "light", snapshot.dump());
    snapshot["glance"]["todos"]["count"] = 1234567890123456;
    const std::string long_ = snapshot.dump();
    const Picture sixteenDigits = session.renderedFace(todos, "light", long_);
    // Below the header row, 16 points of margin and 20 of header, the face is the same.
    EXPECT_TRUE(sameFace(rowsFrom(twelve, 36), rowsFrom(sixteenDigits, 36))) << "the count pushed the rows down";

    session.writeHostSettings({todos});
    session.replaceSnapshot(long_);
    session.startHost({"--scheme", "light"});
    const auto window = session.waitForWindow(todos);
    ASSERT_TRUE(window);
    EXPECT_TRUE(session.showsEventually(*window, sixteenDigits, "sixteen-digits"));
}

}  // namespace
}  // namespace kelda
