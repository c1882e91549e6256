// "Is this still the same file, with the same bytes": what moves a file's status and what does not.
#include "utility/files/FileVersion.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace kelda {
namespace {

TEST(FileVersion, SameFileTellsEveryChangeButWhatLeavesTheBytesWhole) {
    struct stat read {};
    read.st_dev = 8;
    read.st_ino = 1234;
    read.st_size = 100;
    read.st_nlink = 1;
    read.st_mtim = {1765000000, 500};
    read.st_ctim = {1765000000, 500};
    const struct Case {
        const char* what;
        std::function<void(struct stat&)> change;
        ChangeTime changeTime;
        bool same;
    } cases[] = {
        {"as it was", [](struct stat&) {}, ChangeTime::counts, true},
        {"on another device", [](struct stat& now) { now.st_dev = 9; }, ChangeTime::counts, false},
        {"another file", [](struct stat& now) { now.st_ino = 1235; }, ChangeTime::counts, false},
        {"grown", [](struct stat& now) { now.st_size = 101; }, ChangeTime::counts, false},
        {"written a nanosecond later", [](struct stat& now) { now.st_mtim.tv_nsec = 501; }, ChangeTime::counts, false},
        {"written a second later", [](struct stat& now) { now.st_mtim.tv_sec += 1; }, ChangeTime::counts, false},
        {"written with its time of last write set back, or given a new mode or owner",
         [](struct stat& now) { now.st_ctim.tv_nsec = 900; }, ChangeTime::counts, false},
        {"renamed over or removed: no name left",
         [](struct stat& now) {
             now.st_nlink = 0;
             now.st_ctim.tv_sec += 5;
         },
         ChangeTime::counts, true},
        {"no name left, and written", [](struct stat& now) {
             now.st_nlink = 0;
             now.st_mtim.tv_sec += 5;
         },
         ChangeTime::counts, false},
        {"moved by the caller", [](struct stat& now) { now.st_ctim.tv_sec += 5; }, ChangeTime::movedByCaller, true},
        {"moved by the caller, and written", [](struct stat& now) { now.st_size = 50; }, ChangeTime::movedByCaller,
         false},
        {"times past 2262, which no count of nanoseconds holds",
         [](struct stat& now) { now.st_mtim.tv_sec = 9'300'000'000; }, ChangeTime::counts, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct stat now = read;
        c.change(now);
        EXPECT_EQ(sameFile(read, now, c.changeTime), c.same);
    }
}

}  // namespace
}  // namespace kelda
