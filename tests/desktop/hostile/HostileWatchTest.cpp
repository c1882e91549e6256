// The host follows its files however they are changed: glance.json linked into place, a container
// that is a link re-pointed or a folder made readable again, and a host.ini that is a link.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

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

    const SnapshotCase cases[] = {
        {"glance.json made by ln -s",
         madeAfternoon,
         Face::signedOut,
         {{"linked", [&](const HostSession& s) { fs::create_symlink(made(s), s.snapshotPath()); }, Face::afternoon}}},
        {"glance.json made by ln",
         madeAfternoon,
         Face::signedOut,
         {{"linked", [&](const HostSession& s) { fs::create_hard_link(made(s), s.snapshotPath()); }, Face::afternoon}}},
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
