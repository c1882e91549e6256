// The host follows its files however they are changed: glance.json linked into place, also from
// an unnamed file, a container that is a link re-pointed, a folder made readable again, or a mount
// on the way moved, covered or taken away, and a host.ini that is a link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <future>
#include <thread>

#include "desktop/support/Eventually.hpp"
#include "desktop/support/FileChanges.hpp"
#include "desktop/support/HostSession.hpp"

namespace kelda {
namespace {

using namespace testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const PlacedWidget todosMedium{"todos", "medium", "top-left", 16, 16};

/// Starts the host as the superuser would be were it an ordinary user: without the capabilities
/// that read and search any folder whatever its mode. Capabilities belong to a thread, so the host
/// is forked from a thread of its own that gives them up, and that lives as long as the host: a
/// child is told its parent ended when the thread that forked it ends.
class HostBoundByModes {
public:
    HostBoundByModes(HostSession& session, const std::vector<std::string>& arguments)
        : thread_([this, &session, arguments] {
              const bool dropped = ::geteuid() != 0 || (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
                                                        ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0);
              if (dropped) session.startHost(arguments);
              started_.set_value(dropped);
              release_.get_future().wait();
          }) {}
    ~HostBoundByModes() {
        release_.set_value();
        thread_.join();
    }
    HostBoundByModes(const HostBoundByModes&) = delete;
    HostBoundByModes& operator=(const HostBoundByModes&) = delete;

    /// False when the capabilities could not be given up, and no host was started.
    bool started() { return started_.get_future().get(); }

private:
    std::promise<bool> started_;
    std::promise<void> release_;
    std::thread thread_;
};

enum class Face { signedOut, morning, afternoon };

struct SnapshotStep {
    const char* what;
    std::function<void(const HostSession&)> act;
    Face shown;
};

struct SnapshotCase {
    const char* name;
    /// Done before the host starts, which then shows `first`.
    std::function<void(const HostSession&)> arrange;
    Face first;
    std::vector<SnapshotStep> steps;
    /// Whether the host must find folders as their modes say, even when the tests run as the
    /// superuser.
    bool boundByModes = false;
};

TEST(HostileWatch, ASnapshotLinkedOrBehindALinkOrAFolderMadeReadableAgainShowsWithinSeconds) {
    const std::string morning = fixture("glance-morning.json");
    const std::string afternoon = fixture("glance-afternoon.json");
    const auto made = [](const HostSession& session) { return session.folder() / "made" / "glance.json"; };
    const auto madeAfternoon = [&](const HostSession& session) {
        fs::remove(session.snapshotPath());
        writeText(made(session), afternoon);
    };
    const auto containerLinkedToA = [&](const HostSession& session) {
        writeText(session.folder() / "a" / "glance.json", morning);
        writeText(session.folder() / "b" / "glance.json", afternoon);
        fs::remove_all(session.container());
        fs::create_symlink("a", session.container());
    };
    const auto setMode = [](mode_t mode) {
        return [mode](const HostSession& session) { ::chmod(session.container().c_str(), mode); };
    };
    // Written unnamed in the container, linked into place, and closed after `closeAfter`.
    const auto linkedFromUnnamed = [&](std::chrono::milliseconds closeAfter) {
        return [&afternoon, closeAfter](const HostSession& session) {
            const int file = ::open(session.container().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
            ASSERT_GE(file, 0);
            ASSERT_EQ(::write(file, afternoon.data(), afternoon.size()), static_cast<ssize_t>(afternoon.size()));
            const std::string name = "/proc/self/fd/" + std::to_string(file);
            ASSERT_EQ(::linkat(AT_FDCWD, name.c_str(), AT_FDCWD, session.snapshotPath().c_str(), AT_SYMLINK_FOLLOW), 0);
            std::this_thread::sleep_for(closeAfter);
            ::close(file);
        };
    };

    const SnapshotCase cases[] = {
        {"glance.json made by ln -s",
         madeAfternoon,
         Face::signedOut,
         {{"linked", [&](const HostSession& s) { fs::create_symlink(made(s), s.snapshotPath()); }, Face::afternoon}}},
        {"glance.json made by ln",
         madeAfternoon,
         Face::signedOut,
         {{"linked", [&](const HostSession& s) { fs::create_hard_link(made(s), s.snapshotPath()); }, Face::afternoon}}},
        {"glance.json made unnamed (O_TMPFILE), linked into place and closed",
         [](const HostSession& session) { fs::remove(session.snapshotPath()); },
         Face::signedOut,
         {{"closed at once", linkedFromUnnamed(0ms), Face::afternoon},
          {"removed", [](const HostSession& s) { fs::remove(s.snapshotPath()); }, Face::signedOut},
          {"closed a while after", linkedFromUnnamed(300ms), Face::afternoon}}},
        {"container a link re-pointed to another folder",
         containerLinkedToA,
         Face::morning,
         {{"re-pointed", [](const HostSession& s) { repoint(s.container(), "b"); }, Face::afternoon},
          {"pointed back", [](const HostSession& s) { repoint(s.container(), "a"); }, Face::morning}}},
        {"container chmod 000, then 755",
         [&](const HostSession& session) {
             session.replaceSnapshot(morning);
             ::chmod(session.container().c_str(), 0);
         },
         Face::signedOut,
         {{"755", setMode(0755), Face::morning},
          {"000 again", setMode(0), Face::signedOut},
          {"755 again", setMode(0755), Face::morning}},
         true},
    };
    for (const SnapshotCase& each : cases) {
        SCOPED_TRACE(each.name);
        // Outlives the session, which stops the host first.
        std::optional<HostBoundByModes> boundHost;
        HostSession session;
        session.writeHostSettings({todosMedium});
        // In the order of Face.
        std::vector<Picture> faces;
        for (const std::optional<std::string_view> snapshot :
             {std::optional<std::string_view>(), {morning}, {afternoon}}) {
            faces.push_back(session.renderedFace(todosMedium, "light", snapshot));
        }
        each.arrange(session);
        const std::vector<std::string> arguments = {"--verbose", "--scheme", "light"};
        if (each.boundByModes) {
            ASSERT_TRUE(boundHost.emplace(session, arguments).started()) << "cannot give up reading every folder";
        } else {
            session.startHost(arguments);
        }
        const auto window = session.waitForWindow(todosMedium);
        ASSERT_TRUE(window);
        EXPECT_TRUE(session.showsEventually(*window, faces[static_cast<int>(each.first)], "first"));
        for (const SnapshotStep& step : each.steps) {
            SCOPED_TRACE(step.what);
            step.act(session);
            EXPECT_TRUE(session.showsEventually(*window, faces[static_cast<int>(step.shown)], step.what));
        }
        ::chmod(session.container().c_str(), 0755);
    }
}

/// Mounts made by a test in a mount namespace of the thread's own, so that nobody else sees them;
/// what is still mounted is taken away when it goes.
class PrivateMounts {
public:
    /// False when the thread cannot have a namespace of its own (only the superuser can).
    bool started() {
        return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }
    ~PrivateMounts() {
        for (auto at = mounted_.rbegin(); at != mounted_.rend(); ++at) ::umount2(at->c_str(), MNT_DETACH);
    }
    void mountFolder(const fs::path& at) {
        ASSERT_EQ(::mount("kelda-test", at.c_str(), "tmpfs", 0, "size=1m"), 0) << at;
        mounted_.push_back(at);
    }
    void move(const fs::path& from, const fs::path& to) {
        fs::create_directories(to);
        ASSERT_EQ(::mount(from.c_str(), to.c_str(), nullptr, MS_MOVE, nullptr), 0);
        std::ranges::replace(mounted_, from, to);
    }
    void unmount(const fs::path& at) {
        ASSERT_EQ(::umount2(at.c_str(), 0), 0);
        mounted_.erase(std::ranges::find(mounted_, at));
    }

private:
    std::vector<fs::path> mounted_;
};

TEST(HostileWatch, AContainerWhoseMountIsMovedCoveredOrTakenAwayIsFollowed) {
    struct Case {
        const char* name;
        std::function<void(PrivateMounts&, const HostSession&)> act;
        /// What the container holds then.
        Face shown;
    };
    const std::string morning = fixture("glance-morning.json");
    const std::string afternoon = fixture("glance-afternoon.json");
    const Case cases[] = {
        {"covered by a new mount", [](PrivateMounts& mounts, const HostSession& s) { mounts.mountFolder(s.container()); },
         Face::signedOut},
        {"its mount moved away",
         [](PrivateMounts& mounts, const HostSession& s) { mounts.move(s.container(), s.folder() / "moved"); },
         Face::afternoon},
        {"unmounted", [](PrivateMounts& mounts, const HostSession& s) { mounts.unmount(s.container()); }, Face::afternoon},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        HostSession session;
        // After the session, so that its folders are unmounted before they are removed.
        PrivateMounts mounts;
        if (!mounts.started()) GTEST_SKIP() << "no mount namespace of the test's own";
        session.writeHostSettings({todosMedium});
        const std::vector<Picture> faces = {session.renderedFace(todosMedium, "light", std::nullopt),
                                            session.renderedFace(todosMedium, "light", morning),
                                            session.renderedFace(todosMedium, "light", afternoon)};
        // The afternoon lies in the folder under the mount, the morning in the mount.
        session.replaceSnapshot(afternoon);
        mounts.mountFolder(session.container());
        session.replaceSnapshot(morning);
        session.startHost({"--scheme", "light"});
        const auto window = session.waitForWindow(todosMedium);
        ASSERT_TRUE(window);
        EXPECT_TRUE(session.showsEventually(*window, faces[static_cast<int>(Face::morning)], "first"));
        each.act(mounts, session);
        EXPECT_TRUE(session.showsEventually(*window, faces[static_cast<int>(each.shown)], "changed"));
        // And the container is watched where it now is.
        session.replaceSnapshot(each.shown == Face::afternoon ? morning : afternoon);
        EXPECT_TRUE(session.showsEventually(
            *window, faces[static_cast<int>(each.shown == Face::afternoon ? Face::morning : Face::afternoon)], "then"));
    }
}

/// Waits up to `timeout` until the host shows only the to-dos, where `geometry` says.
bool showsOnlyTodosAt(HostSession& session, const PixelRect& geometry, std::chrono::milliseconds timeout = 10s) {
    return eventually(
        [&] {
            const std::vector<WindowInfo> windows = session.hostWindows();
            return windows.size() == 1 && windows.front().role == todosMedium.role() &&
                   windows.front().geometry == geometry;
        },
        timeout);
}

struct SettingsCase {
    const char* name;
    /// Whether host.ini is a link to the to-dos at the top left when the host starts, or missing.
    bool linkedAtStart;
    std::function<void(const HostSession&, const fs::path& target)> act;
};

TEST(HostileWatch, AHostIniThatIsALinkIsFollowed) {
    const std::string topLeft = "[todos]\nkind=todos\nfamily=medium\nanchor=top-left\nx=16\ny=16\n";
    const std::string bottomRight = "[todos]\nkind=todos\nfamily=medium\nanchor=bottom-right\nx=16\ny=16\n";
    const SettingsCase cases[] = {
        {"its target renamed over in its own folder", true,
         [&](const HostSession&, const fs::path& target) { renameOver(target, bottomRight); }},
        {"the link made while the host runs", false,
         [&](const HostSession& session, const fs::path& target) {
             writeText(target, bottomRight);
             fs::create_symlink(target, session.hostSettingsPath());
         }},
    };
    for (const SettingsCase& each : cases) {
        SCOPED_TRACE(each.name);
        HostSession session;
        const fs::path target = session.folder() / "dotfiles" / "host.ini";
        fs::create_directories(session.hostSettingsPath().parent_path());
        if (each.linkedAtStart) {
            writeText(target, topLeft);
            fs::create_symlink(target, session.hostSettingsPath());
        }
        session.startHost({"--scheme", "light"});
        // Without host.ini every widget stands where it does by default, the to-dos among them.
        ASSERT_TRUE(each.linkedAtStart ? showsOnlyTodosAt(session, PixelRect{16, 16, 364, 170})
                                       : session.waitForWindow(todosMedium).has_value());
        each.act(session, target);
        EXPECT_TRUE(showsOnlyTodosAt(session, PixelRect{1366 - 16 - 364, 768 - 16 - 170, 364, 170}))
            << "the host did not follow host.ini";
    }
}

}  // namespace
}  // namespace kelda
