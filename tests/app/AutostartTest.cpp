#include "app/Autostart.hpp"

#include <gio/gdesktopappinfo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/BundleResources.hpp"
#include "support/ScopedEnvironment.hpp"
#include "support/TemporaryDirectory.hpp"

namespace kelda {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using testing::ScopedEnvironment;
using testing::TemporaryDirectory;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

/// Every file and folder under `root` with its contents (folders as "/", anything else as "|"), to
/// tell "as it was" exactly.
std::map<std::string, std::string> tree(const std::filesystem::path& root) {
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = entry.path().lexically_relative(root).string();
        found[relative] = entry.is_directory() ? "/" : entry.is_regular_file() ? readFile(entry.path()) : "|";
    }
    return found;
}

/// What one call of setAutostart gave back.
struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

Outcome setAutostartHere(bool on) {
    std::ostringstream out, err;
    const int exitCode = setAutostart(on, out, err);
    return {exitCode, out.str(), err.str()};
}

/// A user's configuration folder of their own, found through XDG_CONFIG_HOME.
class ConfigHome {
public:
    ConfigHome() { environment_.set("XDG_CONFIG_HOME", folder_.path().string()); }

    const std::filesystem::path& path() const { return folder_.path(); }
    std::filesystem::path autostart() const { return folder_.path() / "autostart"; }

private:
    TemporaryDirectory folder_{"kelda-autostart"};
    ScopedEnvironment environment_;
};

TEST(Autostart, TheEntryIsNamedAfterTheHostsBusNameInTheUsersAutostartFolder) {
    const ConfigHome home;
    EXPECT_EQ(autostartEntryPath(), home.autostart() / "app.kelda.desktop.Widgets.desktop");
}

TEST(Autostart, OnThenOffLeavesTheFolderAsItWas) {
    const ConfigHome home;
    std::filesystem::create_directories(home.autostart());
    writeFile(home.autostart() / "other.desktop", "[Desktop Entry]\nType=Application\nName=Other\nExec=other\n");
    const auto before = tree(home.path());

    const Outcome on = setAutostartHere(true);
    ASSERT_EQ(on.exitCode, 0) << on.err;
    EXPECT_THAT(on.out, HasSubstr(autostartEntryPath().string()));
    EXPECT_EQ(readFile(autostartEntryPath()), autostartEntry(*runningProgram()));
    // Written again in place, never a second entry or a leftover temporary file.
    ASSERT_EQ(setAutostartHere(true).exitCode, 0);
    EXPECT_EQ(tree(home.autostart()).size(), 2u);

    const Outcome off = setAutostartHere(false);
    ASSERT_EQ(off.exitCode, 0) << off.err;
    EXPECT_THAT(off.out, HasSubstr("removed " + autostartEntryPath().string()));
    EXPECT_EQ(tree(home.path()), before);

    const Outcome again = setAutostartHere(false);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_THAT(again.out, HasSubstr("already off"));
    EXPECT_EQ(tree(home.path()), before);
}

TEST(Autostart, OnMakesTheAutostartFolderWhenThereIsNone) {
    const ConfigHome home;
    ASSERT_EQ(setAutostartHere(true).exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(autostartEntryPath()));
}

TEST(Autostart, OnKeepsWhatThePersonWroteInTheirEntryAndTurnsItOn) {
    const ConfigHome home;
    std::filesystem::create_directories(home.autostart());
    const std::string theirs =
        "# started late, after the panel\n"
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=My widgets\n"
        "Name[de]=Meine Widgets\n"
        "Exec=/old/place/kelda-widgets host\n"
        "Hidden=true\n"
        "X-GNOME-Autostart-enabled=false\n"
        "X-GNOME-Autostart-Delay=10\n"
        "OnlyShowIn=GNOME;XFCE;\n";
    writeFile(autostartEntryPath(), theirs);

    ASSERT_EQ(setAutostartHere(true).exitCode, 0);
    const std::string entry = readFile(autostartEntryPath());
    for (const char* kept : {"# started late, after the panel\n", "Name=My widgets\n", "Name[de]=Meine Widgets\n",
                             "X-GNOME-Autostart-Delay=10\n", "OnlyShowIn=GNOME;XFCE;\n",
                             "X-GNOME-Autostart-enabled=true\n"}) {
        EXPECT_THAT(entry, HasSubstr(kept));
    }
    EXPECT_THAT(entry, Not(HasSubstr("Hidden")));
    EXPECT_THAT(entry, Not(HasSubstr("/old/place")));
    EXPECT_THAT(entry, HasSubstr("TryExec=" + runningProgram()->string() + "\n"));

    // Turned on already: left as it is, not written again.
    struct stat before {};
    ::stat(autostartEntryPath().c_str(), &before);
    ASSERT_EQ(setAutostartHere(true).exitCode, 0);
    struct stat after {};
    ::stat(autostartEntryPath().c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(readFile(autostartEntryPath()), entry);
}

TEST(Autostart, OnWritesTheFileTheEntrysLinkNamesAndKeepsTheLink) {
    const ConfigHome home;
    std::filesystem::create_directories(home.autostart());
    const std::filesystem::path dotfiles = home.path() / "dotfiles" / "widgets.desktop";
    std::filesystem::create_directories(dotfiles.parent_path());
    writeFile(dotfiles, "[Desktop Entry]\nType=Application\nName=Mine\nExec=old host\n");
    std::filesystem::create_symlink("../dotfiles/widgets.desktop", autostartEntryPath());

    ASSERT_EQ(setAutostartHere(true).exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(autostartEntryPath()));
    EXPECT_THAT(readFile(dotfiles), HasSubstr("Name=Mine\n"));
    EXPECT_THAT(readFile(dotfiles), HasSubstr("TryExec=" + runningProgram()->string() + "\n"));
}

TEST(Autostart, AnEntryThatCannotBeTakenGetsOneLineAndStaysAsItWas) {
    const struct Case {
        const char* name;
        bool on;
        std::function<void(const std::filesystem::path&)> make;
        const char* says;
    } cases[] = {
        {"on, a FIFO in the entry's place", true, [](const auto& path) { ::mkfifo(path.c_str(), 0600); },
         "not a regular file"},
        {"off, a FIFO in the entry's place", false, [](const auto& path) { ::mkfifo(path.c_str(), 0600); },
         "not a regular file"},
        {"on, a folder in the entry's place", true, [](const auto& path) { std::filesystem::create_directory(path); },
         "not a regular file"},
        {"on, a file that is no desktop entry", true, [](const auto& path) { writeFile(path, "Exec=x\n\x01\x02[["); },
         "fix or remove it"},
        {"on, an entry with a second name", true,
         [](const auto& path) {
             writeFile(path, "[Desktop Entry]\nType=Application\nName=Linked\nExec=old host\n");
             std::filesystem::create_hard_link(path, path.parent_path() / "second-name.desktop");
         },
         "hard links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConfigHome home;
        std::filesystem::create_directories(home.autostart());
        c.make(autostartEntryPath());
        const auto before = tree(home.path());

        const Outcome outcome = setAutostartHere(c.on);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_THAT(outcome.err, MatchesRegex("kelda-widgets: cannot turn autostart o(n|ff): [^\n]+\n"));
        EXPECT_THAT(outcome.err, HasSubstr(c.says));
        EXPECT_EQ(tree(home.path()), before);
    }
}

TEST(Autostart, OnWaitsForAnotherProgramWritingTheEntry) {
    const ConfigHome home;
    std::filesystem::create_directories(home.autostart());
    const std::string theirs = "[Desktop Entry]\nType=Application\nName=Half written\n";
    writeFile(autostartEntryPath(), theirs);
    const int writer = ::open(autostartEntryPath().c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(writer, 0);

    const Outcome outcome = setAutostartHere(true);
    ::close(writer);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_THAT(outcome.err, HasSubstr("another program is writing"));
    EXPECT_EQ(readFile(autostartEntryPath()), theirs);
}

/// Runs setAutostart as a user the autostart folder does not let write: this process's user with the
/// folders made read-only, or, since permissions do not stop root, `nobody` in a child process.
Outcome setAutostartWithoutWriteAccess(bool on, const ConfigHome& home) {
    const passwd* nobody = ::getpwnam("nobody");
    const bool root = ::geteuid() == 0;
    if (root && nobody == nullptr) throw std::runtime_error("no user 'nobody' to drop to");
    ::chmod(home.path().c_str(), root ? 0755 : 0555);
    if (std::filesystem::exists(home.autostart())) ::chmod(home.autostart().c_str(), root ? 0755 : 0555);

    int pipes[2][2];
    if (::pipe(pipes[0]) != 0 || ::pipe(pipes[1]) != 0) throw std::runtime_error("pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        if (root && (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)) ::_exit(100);
        const Outcome outcome = setAutostartHere(on);
        if (::write(pipes[0][1], outcome.out.data(), outcome.out.size()) < 0 ||
            ::write(pipes[1][1], outcome.err.data(), outcome.err.size()) < 0) {
            ::_exit(101);
        }
        ::_exit(outcome.exitCode);
    }
    ::close(pipes[0][1]);
    ::close(pipes[1][1]);
    const auto drain = [](int descriptor) {
        std::string text;
        char buffer[4096];
        for (ssize_t count; (count = ::read(descriptor, buffer, sizeof buffer)) > 0;) text.append(buffer, count);
        ::close(descriptor);
        return text;
    };
    Outcome outcome{-1, drain(pipes[0][0]), drain(pipes[1][0])};
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ::chmod(home.path().c_str(), 0700);
    if (std::filesystem::exists(home.autostart())) ::chmod(home.autostart().c_str(), 0700);
    return outcome;
}

TEST(Autostart, AFolderThatCannotBeWrittenGetsOneLineAndKeepsWhatWasThere) {
    const std::string oldEntry = "[Desktop Entry]\nType=Application\nName=Old\nExec=old host\n";
    const struct Case {
        const char* name;
        bool on;
        bool folder;
        bool entry;
    } cases[] = {
        {"on, into an empty folder", true, true, false},
        {"on, over an earlier entry", true, true, true},
        {"on, with no folder to make it in", true, false, false},
        {"off, with an entry to remove", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConfigHome home;
        if (c.folder) std::filesystem::create_directories(home.autostart());
        if (c.entry) writeFile(autostartEntryPath(), oldEntry);
        const auto before = tree(home.path());

        const Outcome outcome = setAutostartWithoutWriteAccess(c.on, home);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_THAT(outcome.err, MatchesRegex("kelda-widgets: cannot turn autostart o(n|ff): [^\n]+\n"));
        EXPECT_EQ(tree(home.path()), before);
    }
}

/// Starts `entry` as a desktop session would, and returns what its program recorded in `record`.
std::vector<std::string> launchAndRecordArguments(const std::string& entry, const std::filesystem::path& record) {
    GKeyFile* keyFile = g_key_file_new();
    EXPECT_TRUE(g_key_file_load_from_data(keyFile, entry.data(), entry.size(), G_KEY_FILE_NONE, nullptr));
    GDesktopAppInfo* info = g_desktop_app_info_new_from_keyfile(keyFile);
    g_key_file_free(keyFile);
    if (info == nullptr) {
        ADD_FAILURE() << "GIO refused the entry (TryExec names no program?):\n" << entry;
        return {};
    }
    GPid pid = 0;
    GError* error = nullptr;
    const bool launched = g_desktop_app_info_launch_uris_as_manager(
        info, nullptr, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
        +[](GDesktopAppInfo*, GPid child, gpointer data) { *static_cast<GPid*>(data) = child; }, &pid, &error);
    g_object_unref(info);
    if (!launched) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return {};
    }
    ::waitpid(pid, nullptr, 0);
    std::vector<std::string> arguments;
    std::ifstream file(record);
    for (std::string line; std::getline(file, line);) arguments.push_back(line);
    return arguments;
}

TEST(Autostart, TheEntryStartsExactlyTheProgramHoweverItsPathIsSpelled) {
    const TemporaryDirectory scratch("kelda-autostart-exec");
    const std::filesystem::path record = scratch.path() / "record";
    // No '%': the entry spells it "%%" as the rules ask, but GIO looks for the program under that spelling.
    const char* folders[] = {"plain", "with space", "quote\"d and 'single'", "dollar $HOME and `tick`", "back\\slash",
                             "semi;colon & (paren) #hash"};
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        const std::filesystem::path program = scratch.path() / folder / "kelda-widgets";
        std::filesystem::create_directories(program.parent_path());
        // The stand-in records its own path, then each argument, one a line.
        writeFile(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + record.string() + "'\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        std::filesystem::remove(record);

        EXPECT_EQ(launchAndRecordArguments(autostartEntry(program), record),
                  (std::vector<std::string>{program.string(), "host"}));
    }
}

}  // namespace
}  // namespace kelda
