// host.ini is the person's: the host saving a drag never writes over what the person wrote and the
// host has not read (a writer holding the file open, an editor saving by rename in a loop, a hand edit
// the host refused), follows a symbolic link to the file it names, refuses what it must not replace,
// and a FIFO in the file's place neither hangs it nor keeps it from ending. A change still waiting
// for a writer when the host ends is said, and what a killed save left beside the file is removed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "desktop/support/DesktopInput.hpp"
#include "desktop/support/Eventually.hpp"
#include "desktop/support/FileChanges.hpp"
#include "desktop/support/HostSession.hpp"
#include "support/Sanitizers.hpp"

namespace kelda {
namespace {

using namespace testing;
using namespace std::chrono_literals;

const PlacedWidget todosMedium{"todos", "medium", "top-left", 36, 40};
const PlacedWidget numbersSmall{"numbers", "small", "top-left", 600, 300};

/// Drags the To-dos window from where `todosMedium` places it 100 points to the right.
void dragTodos(HostSession& session) { drag(session.display(), todosMedium.x + 200, todosMedium.y + 150, 100, 0); }

/// Starts the host on `session` with host.ini placing the To-dos widget, then `extra`, and waits for its window.
ChildProcess& startShowingTodos(HostSession& session, std::string_view extra = {}) {
    session.writeHostSettings({todosMedium}, extra);
    // A snapshot, so that the host has nothing to say of a missing one among the lines counted here.
    session.replaceSnapshot(fixture("glance-morning.json"));
    ChildProcess& host = session.startHost({"--scheme", "light"});
    EXPECT_TRUE(session.waitForWindow(todosMedium));
    return host;
}

/// Whether the host shows `widget`'s window with its left edge at `x`, waiting for that.
bool showsAt(HostSession& session, const PlacedWidget& widget, int x) {
    return eventually([&] {
        const auto window = session.waitForWindow(widget, 1s);
        return window && window->geometry.x == x;
    });
}

/// The lines the host wrote to stderr from line `from` on, once `settle` passed without a new one:
/// that no further line comes has no condition to wait on.
std::vector<std::string> linesFrom(const ChildProcess& host, std::size_t from, std::chrono::milliseconds settle = 1s) {
    std::size_t count = host.errors().count();
    do {
        sitOut(settle);
    } while (std::exchange(count, host.errors().count()) != count);
    const std::vector<std::string> lines = host.errors().lines();
    return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end()};
}

TEST(HostileSettings, AWriterHoldingHostIniOpenAcrossADragLosesNothing) {
    HostSession session;
    ChildProcess& host = startShowingTodos(session);
    const std::filesystem::path path = session.hostSettingsPath();

    // The person writes the file anew, a group more; the drag comes while the pen is halfway.
    const std::string group = "[numbers-small]\nkind=numbers\nfamily=small\nanchor=top-left\nx=600\ny=300\n";
    const std::string whole = readText(path) + group;
    const std::size_t half = whole.size() - group.size() / 2;
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::write(descriptor, whole.data(), half), static_cast<ssize_t>(half));
    dragTodos(session);
    EXPECT_TRUE(showsAt(session, todosMedium, 136)) << "the drag was not shown";
    sitOut(2s);  // for a save over the half-written file, which must not come
    ASSERT_EQ(::write(descriptor, whole.data() + half, whole.size() - half),
              static_cast<ssize_t>(whole.size() - half));
    ::close(descriptor);

    EXPECT_TRUE(eventually([&] {
        const std::string text = readText(path);
        return text.find(group) != std::string::npos && text.find("\nx=136\n") != std::string::npos;
    })) << readText(path);
    EXPECT_TRUE(session.waitForWindow(numbersSmall, 10s)) << "the new group is not on the desktop";
    EXPECT_TRUE(showsAt(session, todosMedium, 136));
    EXPECT_EQ(linesFrom(host, 0), std::vector<std::string>{});
}

TEST(HostileSettings, AnEditorSavingByRenameInALoopBesideDragsLosesNoEdit) {
    HostSession session;
    ChildProcess& host = startShowingTodos(session, "# edits 0\n");
    const std::filesystem::path path = session.hostSettingsPath();

    // Each edit reads the count, adds one and renames the file over host.ini: an edit lost to a
    // save by the host shows as a count short of the edits made.
    constexpr int edits = 1000;
    std::thread editor([&] {
        for (int edit = 0; edit < edits; ++edit) {
            std::string text = readText(path);
            const std::size_t count = text.rfind("# edits ");
            if (count == std::string::npos) break;
            text.replace(count, std::string::npos,
                         "# edits " + std::to_string(std::stoi(text.substr(count + 8)) + 1) + "\n");
            renameOver(path, text);
            std::this_thread::sleep_for(2ms);  // the editor's pace, so that the drags come between its saves
        }
    });
    for (int round = 0; round < 40; ++round) {
        const auto window = session.waitForWindow(todosMedium, 1s);
        if (!window) continue;
        // Back and forth, each drag picked up away from where the last let go, which xdotool waits on.
        const int step = round % 2 == 0 ? 60 : -60;
        drag(session.display(), window->geometry.x + 200, window->geometry.y + 130 + round % 2 * 20, step, 0);
    }
    editor.join();

    const std::string text = readText(path);
    EXPECT_EQ(text.substr(text.rfind("# edits ")), "# edits " + std::to_string(edits) + "\n") << text;
    EXPECT_TRUE(host.running());
    EXPECT_EQ(linesFrom(host, 0), std::vector<std::string>{});
}

TEST(HostileSettings, AfterAHandEditWithAFaultADragLeavesTheFileAsThePersonWroteIt) {
    HostSession session;
    session.writeHostSettings({todosMedium, numbersSmall});
    session.replaceSnapshot(fixture("glance-morning.json"));
    const std::filesystem::path path = session.hostSettingsPath();
    ChildProcess& host = session.startHost({"--scheme", "light"});
    ASSERT_EQ(session.waitForWindowCount(2).size(), 2u);

    // The numbers go, and a group with a fault comes: the host refuses the file in one line.
    const std::string faulty =
        "[todos-medium]\nkind=todos\nfamily=medium\nanchor=top-left\nx=36\ny=40\n\n[clock]\nkind=clock\n";
    renameOver(path, faulty);
    ASSERT_TRUE(host.errors().waitFor([](const std::string& line) { return line.find("clock") != std::string::npos; },
                                      0, 10s))
        << host.errors().text();

    dragTodos(session);
    EXPECT_TRUE(showsAt(session, todosMedium, 136)) << "the drag was not shown";
    const std::vector<std::string> lines = linesFrom(host, 0);
    ASSERT_EQ(lines.size(), 2u) << host.errors().text();
    EXPECT_NE(lines[1].find("could not save " + path.string() + ": "), std::string::npos) << lines[1];
    EXPECT_EQ(readText(path), faulty);
}

TEST(HostileSettings, ALinkedHostIniIsWrittenWhereItPointsAndStaysALink) {
    struct Case {
        const char* what;
        /// Whether host.ini is linked before the host starts.
        bool linkedAtStart;
        /// What the file the link names holds once the host runs.
        std::string target;
    };
    const std::string twoGroups =
        "[todos-medium]\nkind=todos\nfamily=medium\nanchor=top-left\nx=36\ny=40\n\n"
        "[numbers-small]\nkind=numbers\nfamily=small\nanchor=top-left\nx=600\ny=300\n";
    const Case cases[] = {
        {"a group removed in the file linked to", true,
         "[todos-medium]\nkind=todos\nfamily=medium\nanchor=top-left\nx=36\ny=40\n"},
        {"a link made while the host runs", false, "# my dotfile\n[my numbers]\nkind=numbers\nx=600\ny=300\n"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        HostSession session;
        const std::filesystem::path link = session.hostSettingsPath();
        const std::filesystem::path target = session.folder() / "dotfiles" / "host.ini";
        writeText(target, twoGroups);
        std::filesystem::create_directories(link.parent_path());
        if (each.linkedAtStart) std::filesystem::create_symlink(target, link);
        session.startHost({"--scheme", "light"});
        ASSERT_EQ(session.waitForWindowCount(each.linkedAtStart ? 2 : 5).size(), each.linkedAtStart ? 2u : 5u);

        // Saved the way editors save, aside in the file's own folder and renamed over it.
        renameOver(target, each.target);
        if (!each.linkedAtStart) std::filesystem::create_symlink(target, link);
        // The host follows the edit before the drag, as a person would give it time to; the drag
        // must come out right even where it has not yet.
        eventually([&] { return session.hostWindows().size() == 1; }, 2s);
        // Caught between taking the old widgets away and showing the new one, it shows none.
        std::vector<WindowInfo> windows;
        EXPECT_TRUE(eventually([&] { return !(windows = session.hostWindows()).empty(); }));
        ASSERT_FALSE(windows.empty());
        const PixelRect first = windows.front().geometry;
        drag(session.display(), first.x + first.width / 2, first.y + first.height - 20, 40, 40);

        EXPECT_TRUE(eventually([&] { return session.hostWindows().size() == 1; })) << "the desktop kept other widgets";
        sitOut(1s);  // for a save bringing back what the edit removed, which must not come
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        const std::string text = readText(target);
        EXPECT_EQ(text.find("[numbers-small]"), std::string::npos) << text;
        for (const char* group : {"[needs-ok]", "[numbers]", "[todos]", "[next-up]", "[ask]"}) {
            EXPECT_EQ(text.find(group), std::string::npos) << text;
        }
        EXPECT_EQ(text.substr(0, text.find('\n')), each.target.substr(0, each.target.find('\n'))) << text;
    }
}

TEST(HostileSettings, AHostIniThatMustNotBeReplacedIsLeftAsItIsWithOneLine) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> prepare;
    };
    const Case cases[] = {
        {"a second name, a hard link",
         [](const std::filesystem::path& path) {
             std::filesystem::create_hard_link(path, path.parent_path().parent_path() / "host.ini.kept");
         }},
        {"read-only", [](const std::filesystem::path& path) { ::chmod(path.c_str(), 0444); }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        HostSession session;
        session.writeHostSettings({todosMedium});
        session.replaceSnapshot(fixture("glance-morning.json"));
        const std::filesystem::path path = session.hostSettingsPath();
        each.prepare(path);
        const std::string written = readText(path);
        struct stat before {};
        ::stat(path.c_str(), &before);
        ChildProcess& host = session.startHost({"--scheme", "light"});
        ASSERT_TRUE(session.waitForWindow(todosMedium));

        dragTodos(session);
        EXPECT_TRUE(showsAt(session, todosMedium, 136)) << "the drag was not shown";
        const std::vector<std::string> lines = linesFrom(host, 0);
        ASSERT_EQ(lines.size(), 1u) << host.errors().text();
        EXPECT_NE(lines[0].find("kelda-widgets: could not save " + path.string() + ": "), std::string::npos)
            << lines[0];
        struct stat after {};
        ::stat(path.c_str(), &after);
        EXPECT_EQ(readText(path), written);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
}

TEST(HostileSettings, AFifoRenamedOverHostIniIsRefusedInOneLineAndTheHostStillEndsAtOnce) {
    HostSession session;
    ChildProcess& host = startShowingTodos(session);
    const std::filesystem::path path = session.hostSettingsPath();

    const std::filesystem::path fifo = path.parent_path() / ".host.ini.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::rename(fifo, path);
    const auto line = host.errors().waitFor([](const std::string&) { return true; }, 0, 10s);
    ASSERT_TRUE(line) << "nothing said that host.ini is no file to read";
    EXPECT_NE(line->find("kelda-widgets: " + path.string() + ": "), std::string::npos) << *line;
    const Completion reload = session.runTool({"reload"}, 10s);
    EXPECT_EQ(reload.status, ExitStatus::exited(0)) << "the host did not answer: " << reload.err;

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(host.stop(SIGTERM, 5s), ExitStatus::exited(0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, promptly(1s)) << "SIGTERM did not end the host at once";
    EXPECT_EQ(host.errors().count(), 1u) << host.errors().text();
}

TEST(HostileSettings, SigtermWhileADragWaitsForAWriterOfHostIniSaysWhatWasNotSaved) {
    HostSession session;
    ChildProcess& host = startShowingTodos(session);
    const std::filesystem::path path = session.hostSettingsPath();
    const std::string written = readText(path);
    const int writer = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    dragTodos(session);
    EXPECT_TRUE(showsAt(session, todosMedium, 136)) << "the drag was not shown";

    EXPECT_EQ(host.stop(SIGTERM, 5s), ExitStatus::exited(0));
    ::close(writer);
    const std::vector<std::string> lines = host.errors().lines();
    ASSERT_EQ(lines.size(), 1u) << host.errors().text();
    EXPECT_NE(lines[0].find("could not save " + path.string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("[todos-medium] moved to top-left 136, 40"), std::string::npos) << lines[0];
    EXPECT_EQ(readText(path), written);
}

TEST(HostileSettings, WhatAKilledSaveLeftBesideHostIniIsRemovedByTheNextHostIfItIsItsOwn) {
    struct Left {
        const char* name;
        /// Whether it belongs to nobody rather than to the host's user.
        bool othersOwn;
        bool removed;
    };
    const Left cases[] = {
        {".host.ini.Ab3dE9", false, true},
        {".host.ini.Zz09Qx", true, false},
        {".host.ini.new", false, false},
        {".other.ini.Ab3dE9", false, false},
    };
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user takes the superuser";
    HostSession session;
    session.writeHostSettings({todosMedium});
    const std::filesystem::path folder = session.hostSettingsPath().parent_path();
    for (const Left& each : cases) {
        writeText(folder / each.name, "[todos-medium]\nkind=todos\n");
        if (each.othersOwn) {
            ASSERT_EQ(::chown((folder / each.name).c_str(), 65534, 65534), 0);
        }
    }
    session.startHost({"--scheme", "light"});
    ASSERT_TRUE(session.waitForWindow(todosMedium));
    for (const Left& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(std::filesystem::exists(folder / each.name), !each.removed);
    }
}

}  // namespace
}  // namespace kelda
