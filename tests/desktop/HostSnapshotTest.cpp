// The host follows glance.json as the application writes it: a snapshot renamed over shows, a
// rewrite in place shows only once it is whole, and a missing or broken one shows the signed-out
// face until a good one is back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "desktop/support/FileChanges.hpp"
#include "desktop/support/HostSession.hpp"

namespace kelda {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// The order of this list is the shared index of the fixture: `windows` and the three lists of
// faces are filled from it in turn, so entry 1 of each belongs to the small next-up widget.
const std::vector<PlacedWidget> placed = {
    {"todos", "medium", "top-left", 16, 16},
    {"next-up", "small", "top-left", 400, 16},
    {"needs-ok", "medium", "top-left", 16, 220},
};

/// A host showing the morning snapshot in every window, and each window's faces in light.
class HostSnapshot : public ::testing::Test {
protected:
    // Settings and snapshot are both on disk before the host starts, so the first face waited for
    // is the morning one. A window that never comes ends the setup through the fatal assertion,
    // and the test's body does not run.
    void SetUp() override {
        session.writeHostSettings(placed);
        session.replaceSnapshot(morning);
        session.startHost({"--verbose", "--scheme", "light"});
        for (const PlacedWidget& widget : placed) {
            const auto window = session.waitForWindow(widget);
            ASSERT_TRUE(window) << "no window " << widget.role();
            windows.push_back(*window);
            // The expected pictures are rendered here for the same widget and scheme as the
            // window, one for each state a test can reach; `std::nullopt` stands for having no
            // snapshot.
            morningFaces.push_back(session.renderedFace(widget, "light", morning));
            afternoonFaces.push_back(session.renderedFace(widget, "light", afternoon));
            signedOutFaces.push_back(session.renderedFace(widget, "light", std::nullopt));
        }
        // Every test starts from a known face: without this wait, a change made by a test could
        // overlap with the host's first read.
        expectEveryWindowShows(morningFaces, "morning");
    }

    // Compares by position, so `faces` needs at least as many entries as `windows`. The
    // expectations are not fatal, so one wrong window doesn't hide the result of the others.
    void expectEveryWindowShows(const std::vector<Picture>& faces, const std::string& label) {
        for (std::size_t index = 0; index < windows.size(); ++index) {
            EXPECT_TRUE(session.showsEventually(windows[index], faces[index], windows[index].role + "-" + label));
        }
    }

    HostSession session;
    const std::string morning = fixture("glance-morning.json");
    const std::string afternoon = fixture("glance-afternoon.json");
    std::vector<WindowInfo> windows;
    std::vector<Picture> morningFaces, afternoonFaces, signedOutFaces;
};

TEST_F(HostSnapshot, ANewSnapshotRenamedOverShows) {
    session.replaceSnapshot(afternoon);
    expectEveryWindowShows(afternoonFaces, "afternoon");
    session.replaceSnapshot(morning);
    expectEveryWindowShows(morningFaces, "morning-again");
}

TEST_F(HostSnapshot, ARewriteInPlaceShowsOnlyTheWholeNewSnapshot) {
    // What every window shows while the file is half written, sampled as fast as the screen is read.
    std::size_t samples = 0, signedOut = 0, other = 0;
    // The loop checks the time only after a full pass, so each call samples every window at least
    // once, however slow a capture is. A picture that matches the morning face is as expected;
    // anything else counts as signed out or as `other`.
    const auto sampleFor = [&](std::chrono::milliseconds span) {
        const auto until = std::chrono::steady_clock::now() + span;
        do {
            for (std::size_t index = 0; index < windows.size(); ++index) {
                const Picture shown = session.capture(windows[index]);
                ++samples;
                if (sameFace(morningFaces[index], shown)) continue;
                ++(sameFace(signedOutFaces[index], shown) ? signedOut : other);
            }
        } while (std::chrono::steady_clock::now() < until);
    };

    // `O_TRUNC` empties the existing file at once, so the first round of samples runs against a
    // file of no bytes that is still open for writing.
    const int file = ::open(session.snapshotPath().c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(file, 0);
    constexpr std::size_t chunks = 5;
    // Adding 1 keeps the step above zero and the chunks to at most five: 1002 bytes give a step of
    // 201, so four writes of 201 and a last one of 198.
    const std::size_t chunkSize = afternoon.size() / chunks + 1;
    for (std::size_t start = 0; start < afternoon.size(); start += chunkSize) {
        sampleFor(300ms);
        const std::size_t size = std::min(chunkSize, afternoon.size() - start);
        ASSERT_EQ(::write(file, afternoon.data() + start, size), static_cast<ssize_t>(size));
    }
    // The file is now whole but not yet closed. The afternoon face would count as `other` here, so
    // the windows must keep the morning face until the writer closes the file.
    sampleFor(300ms);
    ::close(file);

    EXPECT_EQ(signedOut, 0u) << "of " << samples << " samples while the file was open for writing";
    EXPECT_EQ(other, 0u) << "of " << samples << " samples showed neither the old snapshot nor the signed-out face";
    expectEveryWindowShows(afternoonFaces, "afternoon");
}

TEST_F(HostSnapshot, AMissingOrBrokenSnapshotShowsSignedOutUntilOneIsBack) {
    const auto path = session.snapshotPath();
    struct Breakage {
        const char* name;
        std::function<void()> breakIt;
        std::function<void()> undo;
    };
    // Half of the morning's JSON cannot parse, and the emptied file is closed with nothing in it,
    // unlike the open one in the rewrite test. Only the folder needs an `undo`, because a file
    // cannot be renamed over a folder.
    const Breakage breakages[] = {
        {"removed", [&] { std::filesystem::remove(path); }, [] {}},
        {"not JSON", [&] { session.replaceSnapshot(morning.substr(0, morning.size() / 2)); }, [] {}},
        {"emptied in place", [&] { ::close(::open(path.c_str(), O_WRONLY | O_TRUNC)); }, [] {}},
        {"a folder in its place",
         [&] {
             std::filesystem::remove(path);
             std::filesystem::create_directory(path);
         },
         [&] { std::filesystem::remove(path); }},
    };
    for (const Breakage& breakage : breakages) {
        SCOPED_TRACE(breakage.name);
        breakage.breakIt();
        expectEveryWindowShows(signedOutFaces, std::string("signed-out-") + breakage.name);
        breakage.undo();
        session.replaceSnapshot(morning);
        // Waiting for the morning face again makes the next breakage start from a good snapshot,
        // so its signed-out face cannot be left over from this one.
        expectEveryWindowShows(morningFaces, std::string("restored-after-") + breakage.name);
    }
}

TEST_F(HostSnapshot, AnUnreadableSnapshotShowsSignedOut) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root, which reads a file whatever its mode; the cases of a broken snapshot "
                        "and a folder in its place stand for an unreadable one";
    }
    ::chmod(session.snapshotPath().c_str(), 0);
    // Only the file's mode has changed, not its bytes or its name, so the host has to notice that
    // change by itself.
    expectEveryWindowShows(signedOutFaces, "signed-out-unreadable");
    ::chmod(session.snapshotPath().c_str(), 0644);
    session.replaceSnapshot(morning);
    expectEveryWindowShows(morningFaces, "restored");
}

TEST(HostContainer, WithoutASnapshotTheHostSaysSoOnceForAllItsWidgets) {
    for (const bool withContainer : {true, false}) {
        SCOPED_TRACE(withContainer ? "an empty container" : "no container");
        HostSession session;
        session.writeHostSettings(placed);
        if (!withContainer) std::filesystem::remove_all(session.container());
        ChildProcess& host = session.startHost({"--scheme", "light"});
        // The windows are awaited before the error lines are read, and the host runs without
        // `--verbose`, so the comparison below covers its whole output: one line for three
        // widgets, not one each.
        ASSERT_EQ(session.waitForWindowCount(placed.size()).size(), placed.size());
        const std::vector<std::string> lines = host.errors().lines();
        EXPECT_EQ(lines, std::vector<std::string>{"kelda-widgets: no snapshot at " + session.snapshotPath().string() +
                                                  " yet: the widgets show their signed-out face until KELDA writes one"});
    }
}

TEST(HostContainer, AContainerThatAppearsLaterIsFollowed) {
    HostSession session;
    const PlacedWidget widget{"todos", "medium"};
    session.writeHostSettings({widget});
    // The host starts with no container at all, so it must notice the folder itself appear, not
    // just a file within it.
    std::filesystem::remove_all(session.container());
    session.startHost({"--verbose", "--scheme", "dark"});
    const auto window = session.waitForWindow(widget);
    ASSERT_TRUE(window);
    EXPECT_TRUE(session.showsEventually(*window, session.renderedFace(widget, "dark", std::nullopt), "signed-out"));

    const std::string morning = fixture("glance-morning.json");
    const auto staging = session.folder() / "staging";
    writeText(staging / "glance.json", morning);
    // The folder arrives with `glance.json` already inside, so nothing is created in the container
    // after it appears; a host waiting for a later change in there would stay signed out.
    std::filesystem::rename(staging, session.container());
    EXPECT_TRUE(session.showsEventually(*window, session.renderedFace(widget, "dark", morning), "morning"));
}

}  // namespace
}  // namespace kelda
