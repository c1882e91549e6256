// Every way a person or a program changes a file is seen, through symbolic links and hard links
// too, and a file still open for writing is not reported until it is closed.
#include "desktop/session/FileWatch.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <vector>

#include "desktop/support/FileChanges.hpp"
#include "desktop/support/MainLoop.hpp"
#include "support/TemporaryDirectory.hpp"

namespace kelda {
namespace {

using namespace testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

/// Where a case works: the watched file is container/glance.json.
struct Layout {
    fs::path root;
    fs::path container() const { return root / "container"; }
    fs::path file() const { return container() / "glance.json"; }
    fs::path elsewhere() const { return root / "elsewhere"; }
};

struct Step {
    const char* what;
    std::function<void(const Layout&)> act;
    bool reported;
};

struct WatchCase {
    const char* name;
    std::function<void(const Layout&)> arrange;
    std::vector<Step> steps;
};

/// How many times the watch reported, counted on the default main context.
class CountedWatch {
public:
    explicit CountedWatch(const fs::path& file) : watch_(file, [this] { ++reports_; }) {}

    /// Whether the watch reports within `span`, running the main loop meanwhile.
    bool reportsWithin(std::chrono::milliseconds span) {
        const int before = reports_;
        return runMainLoopUntil([&] { return reports_ != before; }, span);
    }

private:
    int reports_ = 0;
    FileWatch watch_;
};

TEST(FileWatch, SeesEveryWayTheFileChangesAndNothingHalfWritten) {
    int writer = -1;
    const auto openAndWrite = [&](const fs::path& path, int flags) {
        writer = ::open(path.c_str(), O_WRONLY | flags, 0644);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(::write(writer, "{\"half", 6), 6);
    };
    const auto close = [&](const Layout&) { ::close(writer); };
    const auto snapshot = [](const Layout& layout) { writeText(layout.file(), "{}"); };

    const WatchCase cases[] = {
        {"renamed over",
         snapshot,
         {{"another file in the folder", [](const Layout& l) { renameOver(l.container() / "other.json", "{}"); },
           false},
          {"renamed over", [](const Layout& l) { renameOver(l.file(), "{}"); }, true},
          {"removed", [](const Layout& l) { fs::remove(l.file()); }, true}}},
        {"written in place",
         snapshot,
         {{"open for writing", [&](const Layout& l) { openAndWrite(l.file(), O_TRUNC); }, false},
          {"closed", close, true}}},
        {"made anew and written",
         [](const Layout& l) { fs::create_directories(l.container()); },
         {{"made, open for writing", [&](const Layout& l) { openAndWrite(l.file(), O_CREAT | O_EXCL); }, false},
          {"closed", close, true}}},
        {"ln -s",
         [](const Layout& l) {
             writeText(l.elsewhere() / "target.json", "{}");
             fs::create_directories(l.container());
         },
         {{"linked", [](const Layout& l) { fs::create_symlink(l.elsewhere() / "target.json", l.file()); }, true}}},
        {"ln",
         [](const Layout& l) {
             writeText(l.elsewhere() / "target.json", "{}");
             fs::create_directories(l.container());
         },
         {{"linked", [](const Layout& l) { fs::create_hard_link(l.elsewhere() / "target.json", l.file()); }, true}}},
        {"link re-pointed",
         [](const Layout& l) {
             writeText(l.elsewhere() / "a.json", "{}");
             writeText(l.elsewhere() / "b.json", "{}");
             fs::create_directories(l.container());
             fs::create_symlink("../elsewhere/a.json", l.file());
         },
         {{"re-pointed", [](const Layout& l) { repoint(l.file(), "../elsewhere/b.json"); }, true},
          {"new target edited", [](const Layout& l) { renameOver(l.elsewhere() / "b.json", "{}"); }, true},
          {"old target edited", [](const Layout& l) { renameOver(l.elsewhere() / "a.json", "{}"); }, false}}},
        {"target edited through a link",
         [](const Layout& l) {
             writeText(l.elsewhere() / "target.json", "{}");
             fs::create_directories(l.container());
             fs::create_symlink(l.elsewhere() / "target.json", l.file());
         },
         {{"renamed over", [](const Layout& l) { renameOver(l.elsewhere() / "target.json", "{}"); }, true},
          {"open for writing", [&](const Layout& l) { openAndWrite(l.elsewhere() / "target.json", O_TRUNC); }, false},
          {"closed", close, true}}},
        {"folder chmod 000 then 755",
         snapshot,
         {{"000", [](const Layout& l) { ::chmod(l.container().c_str(), 0); }, true},
          {"755", [](const Layout& l) { ::chmod(l.container().c_str(), 0755); }, true}}},
        {"folder appearing",
         [](const Layout&) {},
         {{"renamed into place",
           [](const Layout& l) {
               writeText(l.root / "staging" / "glance.json", "{}");
               fs::rename(l.root / "staging", l.container());
           },
           true},
          {"then renamed over", [](const Layout& l) { renameOver(l.file(), "{}"); }, true}}},
        {"container a link re-pointed to another folder",
         [](const Layout& l) {
             writeText(l.root / "a" / "glance.json", "{}");
             writeText(l.root / "b" / "glance.json", "{\"other\":1}");
             fs::create_symlink("a", l.container());
         },
         {{"re-pointed", [](const Layout& l) { repoint(l.container(), "b"); }, true},
          {"new folder's file renamed over", [](const Layout& l) { renameOver(l.root / "b" / "glance.json", "{}"); },
           true},
          {"old folder's file renamed over", [](const Layout& l) { renameOver(l.root / "a" / "glance.json", "{}"); },
           false}}},
        {"a loop of links",
         [](const Layout& l) {
             fs::create_directories(l.container());
             fs::create_symlink("loop", l.file());
             fs::create_symlink("glance.json", l.container() / "loop");
         },
         {{"a file renamed over the loop", [](const Layout& l) { renameOver(l.file(), "{}"); }, true}}},
    };
    for (const WatchCase& each : cases) {
        SCOPED_TRACE(each.name);
        TemporaryDirectory folder("kelda-watch");
        const Layout layout{folder.path()};
        each.arrange(layout);
        CountedWatch watch(layout.file());
        for (const Step& step : each.steps) {
            SCOPED_TRACE(step.what);
            step.act(layout);
            // A report comes within milliseconds of its event, so none in 300 ms is none at all.
            EXPECT_EQ(watch.reportsWithin(step.reported ? 10s : 300ms), step.reported);
        }
        ::chmod(layout.container().c_str(), 0755);
    }
}

}  // namespace
}  // namespace kelda
