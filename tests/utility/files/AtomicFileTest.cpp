// The one writer: a file goes in whole or not at all, through links, keeping the mode, owner and
// group of the file it replaces, and never over a file it must not replace or one changed since read.
#include "utility/files/AtomicFile.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "support/TemporaryDirectory.hpp"

namespace kelda {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

void writeText(const fs::path& path, std::string_view text, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
}

std::string readText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::set<std::string> entriesOf(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

void write(const fs::path& path, std::string_view text) {
    writeFileAtomically(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

/// The message `write` throws with, or nothing when it writes.
std::optional<std::string> refusalOf(const fs::path& path, std::string_view text) {
    try {
        write(path, text);
        return std::nullopt;
    } catch (const std::runtime_error& error) {
        return error.what();
    }
}

mode_t modeOf(const fs::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

/// Sets the umask for the life of the object, so that a new file's mode is known.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};

TEST(AtomicFile, WritesTheFileWholeThroughLinksWithTheModeOfTheFileItReplaces) {
    const ScopedUmask mask(022);
    const struct Case {
        const char* what;
        std::function<void(const fs::path& folder)> make;
        const char* written;  // the file that holds the new text, beside `out`, which is written
        mode_t mode;
        std::set<std::string> entries;
    } cases[] = {
        {"no file yet", [](const fs::path&) {}, "out", 0644, {"out"}},
        {"a file of its own mode", [](const fs::path& folder) { writeText(folder / "out", "old", 0640); }, "out", 0640,
         {"out"}},
        {"a link to a file",
         [](const fs::path& folder) {
             writeText(folder / "real", "old", 0600);
             fs::create_symlink("real", folder / "out");
         },
         "real", 0600, {"out", "real"}},
        {"a link to a file not made yet", [](const fs::path& folder) { fs::create_symlink("real", folder / "out"); },
         "real", 0644, {"out", "real"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testing::TemporaryDirectory folder;
        c.make(folder.path());
        const bool link = fs::is_symlink(folder.path() / "out");

        write(folder.path() / "out", "new");
        EXPECT_EQ(readText(folder.path() / c.written), "new");
        EXPECT_EQ(modeOf(folder.path() / c.written), c.mode);
        EXPECT_EQ(fs::is_symlink(folder.path() / "out"), link);
        EXPECT_EQ(entriesOf(folder.path()), c.entries);
    }
}

TEST(AtomicFile, LeavesAloneWhatItMustNotReplaceAndNothingBeside) {
    const struct Case {
        const char* what;
        std::function<fs::path(const fs::path& folder)> make;  // returns the path written to
        const char* says;
    } cases[] = {
        {"a file with a second name",
         [](const fs::path& folder) {
             writeText(folder / "out", "old");
             fs::create_hard_link(folder / "out", folder / "second");
             return folder / "out";
         },
         "it has other names (hard links)"},
        {"a read-only file",
         [](const fs::path& folder) {
             writeText(folder / "out", "old", 0444);
             return folder / "out";
         },
         "it is read-only"},
        {"a folder",
         [](const fs::path& folder) {
             fs::create_directory(folder / "out");
             return folder / "out";
         },
         "exists and is not a regular file"},
        {"a FIFO",
         [](const fs::path& folder) {
             ::mkfifo((folder / "out").c_str(), 0644);
             return folder / "out";
         },
         "exists and is not a regular file"},
        {"a link to a FIFO",
         [](const fs::path& folder) {
             ::mkfifo((folder / "pipe").c_str(), 0644);
             fs::create_symlink("pipe", folder / "out");
             return folder / "out";
         },
         "exists and is not a regular file"},
        {"a folder that is not there", [](const fs::path& folder) { return folder / "missing" / "out"; },
         "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testing::TemporaryDirectory folder;
        const fs::path path = c.make(folder.path());
        const std::set<std::string> before = entriesOf(folder.path());

        const auto refusal = refusalOf(path, "new");
        ASSERT_TRUE(refusal.has_value());
        EXPECT_THAT(*refusal, StartsWith(path.string() + ": "));
        EXPECT_THAT(*refusal, HasSubstr(c.says));
        EXPECT_EQ(entriesOf(folder.path()), before);
        if (fs::is_regular_file(path)) {
            EXPECT_EQ(readText(path), "old");
        }
    }
}

TEST(AtomicFile, WritesNothingOverAFileChangedSinceItWasRead) {
    const auto statusOf = [](const fs::path& path) {
        struct stat status {};
        ::lstat(path.c_str(), &status);
        return std::optional<struct stat>(status);
    };
    const struct Case {
        const char* what;
        std::function<std::optional<struct stat>(const fs::path& out)> readThenChange;
        bool written;
        const char* left;  // what `out` holds afterwards
    } cases[] = {
        {"unchanged",
         [&](const fs::path& out) {
             writeText(out, "old");
             return statusOf(out);
         },
         true, "ours"},
        {"another file renamed over it",
         [&](const fs::path& out) {
             writeText(out, "old");
             const auto read = statusOf(out);
             writeText(out.string() + ".theirs", "theirs");
             fs::rename(out.string() + ".theirs", out);
             return read;
         },
         false, "theirs"},
        {"made after it was found missing",
         [&](const fs::path& out) {
             writeText(out, "theirs");
             return std::optional<struct stat>();
         },
         false, "theirs"},
        {"removed after it was read",
         [&](const fs::path& out) {
             writeText(out, "old");
             const auto read = statusOf(out);
             fs::remove(out);
             writeText(out, "theirs");
             return read;
         },
         false, "theirs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testing::TemporaryDirectory folder;
        const fs::path out = folder.path() / "out";
        const auto read = c.readThenChange(out);

        const auto replaced = replaceFile(out, "ours", read);
        EXPECT_EQ(std::holds_alternative<FileWritten>(replaced), c.written);
        EXPECT_EQ(std::holds_alternative<FileChanged>(replaced), !c.written);
        EXPECT_EQ(readText(out), c.left);
        EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"out"});
    }
}

TEST(AtomicFile, WritesNothingOverAFileSomeoneHoldsOpenForWriting) {
    const testing::TemporaryDirectory folder;
    const fs::path out = folder.path() / "out";
    writeText(out, "half written");
    struct stat read {};
    ::lstat(out.c_str(), &read);
    const int writer = ::open(out.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(writer, 0);

    const auto replaced = replaceFile(out, "ours", read);
    ::close(writer);
    EXPECT_TRUE(std::holds_alternative<FileChanged>(replaced));
    EXPECT_EQ(readText(out), "half written");
    EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"out"});
}

TEST(AtomicFile, KeepsTheOwnerAndGroupOfTheFileItReplaces) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root, which may give files away, and nobody";
    const testing::TemporaryDirectory folder;
    const fs::path theirs = folder.path() / "theirs";
    writeText(theirs, "old", 0640);
    ASSERT_EQ(::chown(theirs.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    write(theirs, "new");
    struct stat status {};
    ::stat(theirs.c_str(), &status);
    EXPECT_EQ(readText(theirs), "new");
    EXPECT_EQ(status.st_uid, nobody->pw_uid);
    EXPECT_EQ(status.st_gid, nobody->pw_gid);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(AtomicFile, RemovesOnlyItsOwnFilesLeftAside) {
    const testing::TemporaryDirectory folder;
    const fs::path out = folder.path() / "host.ini";
    writeText(out, "kept");
    for (const char* name : {".host.ini.Ab3dE9", ".host.ini.zzzzzz", ".host.ini.short", ".host.ini.Ab3dE9x",
                             ".other.ini.Ab3dE9", "host.ini.Ab3dE9"}) {
        writeText(folder.path() / name, "left");
    }
    fs::create_directory(folder.path() / ".host.ini.folder");

    removeLeftAside(out);
    EXPECT_EQ(entriesOf(folder.path()), (std::set<std::string>{".host.ini.Ab3dE9x", ".host.ini.folder", ".host.ini.short",
                                                                ".other.ini.Ab3dE9", "host.ini", "host.ini.Ab3dE9"}));
}

}  // namespace
}  // namespace kelda
