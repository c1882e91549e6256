// The desktop host's snapshots: an unchanged file is not decoded again, any change to it is, and
// lists keep only the items asked for.
#include "desktop/scheduling/SnapshotCache.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "support/TemporaryContainer.hpp"

namespace kelda {
namespace {

/// How many times the cache said it gave the last snapshot again.
int reuses(const std::ostringstream& log) {
    int count = 0;
    std::istringstream lines(log.str());
    // Each comparison adds 0 or 1, so the count is the number of log lines with that ending,
    // whatever comes before it on the line.
    for (std::string line; std::getline(lines, line);) count += line.ends_with(" snapshot unchanged");
    return count;
}

// A missing snapshot, one without a glance and a glance without a role all come out as nullopt, so
// a caller cannot tell them apart.
std::optional<std::string> roleOf(const std::optional<Snapshot>& snapshot) {
    if (!snapshot || !snapshot->glance) return std::nullopt;
    return snapshot->glance->role;
}

// The length of the role matters: "final" has five letters like "first", which gives a file of the
// same size, while "second" makes it one byte longer.
const std::string first = R"({"glance":{"role":"first"}})";

TEST(SnapshotCache, AnUnchangedFileIsNotDecodedAgainAndAChangedOneIs) {
    struct Case {
        std::string_view change;
        std::function<void(const testing::TemporaryContainer&)> make;
        std::optional<std::string> role;
        // Counted over both loads of a case. The first load has nothing to give again, so this is
        // 1 when the second load reuses it and 0 when it decodes.
        int reuses;
    };
    const Case cases[] = {
        {"none", [](const testing::TemporaryContainer&) {}, "first", 1},
        {"rewritten with another size",
         [](const testing::TemporaryContainer& container) { container.writeSnapshot(R"({"glance":{"role":"second"}})"); },
         "second", 0},
        {"another file of the same size renamed over it",
         [](const testing::TemporaryContainer& container) {
             const auto aside = container.directory() / ".glance.json.new";
             // The unnamed stream closes at the end of this statement, so the bytes are written
             // out before the rename puts the file in place.
             std::ofstream(aside) << R"({"glance":{"role":"final"}})";
             std::filesystem::rename(aside, container.snapshotPath());
         },
         "final", 0},
        {"touched, its bytes the same",
         [](const testing::TemporaryContainer& container) {
             // Access time and modification time, both moved to a fixed moment in the past. The
             // role stays "first", so only the reuse count shows that the file was decoded again.
             const timespec times[2] = {{.tv_sec = 1'600'000'000, .tv_nsec = 0}, {.tv_sec = 1'600'000'000, .tv_nsec = 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, container.snapshotPath().c_str(), times, 0), 0);
         },
         "first", 0},
        {"removed", [](const testing::TemporaryContainer& container) { std::filesystem::remove(container.snapshotPath()); },
         std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const testing::TemporaryContainer container;
        container.writeSnapshot(first);
        // Read well after the file was written, so that any later change shows in its version.
        const FixedClock wallClock(systemClock().now().addingTimeInterval(60));
        std::ostringstream log;
        const SnapshotCache cache({}, wallClock, Diagnostics(log, true));
        // Fills the cache before the change; the same cache must then load again, as a new one
        // would have nothing to reuse.
        ASSERT_EQ(roleOf(cache.load()), "first");
        c.make(container);
        EXPECT_EQ(roleOf(cache.load()), c.role);
        EXPECT_EQ(reuses(log), c.reuses);
    }
}

TEST(SnapshotCache, ARejectedFileUnchangedIsNotDecodedAgain) {
    const testing::TemporaryContainer container;
    container.writeSnapshot(R"({"signed_in":"yes"})");
    const FixedClock wallClock(systemClock().now().addingTimeInterval(60));
    std::ostringstream log;
    const SnapshotCache cache({}, wallClock, Diagnostics(log, true));
    EXPECT_EQ(cache.load(), std::nullopt);
    // Both loads come back empty, so the log alone tells a remembered rejection from a second
    // decoding.
    EXPECT_EQ(cache.load(), std::nullopt);
    EXPECT_EQ(reuses(log), 1);
}

TEST(SnapshotCache, AFileReadJustAfterItChangedIsDecodedAgain) {
    // Its times may be those a rewrite in the same moment gives it, which its version cannot tell apart.
    const testing::TemporaryContainer container;
    container.writeSnapshot(first);
    std::ostringstream log;
    // The real clock, not one set 60 seconds ahead, puts the reading right after the write; the
    // file is not touched between the loads, yet neither may count as a reuse.
    const SnapshotCache cache({}, systemClock(), Diagnostics(log, true));
    EXPECT_EQ(roleOf(cache.load()), "first");
    EXPECT_EQ(roleOf(cache.load()), "first");
    EXPECT_EQ(reuses(log), 0);
}

TEST(SnapshotCache, KeepsTheItemsAskedForAndTheCounts) {
    const testing::TemporaryContainer container;
    container.writeSnapshot(
        R"({"glance":{"todos":{"count":5,"items":[{"title":"1"},{"title":"2"},{"title":"3"},{"title":"4"},{"title":"5"}]}}})");
    const FixedClock wallClock(systemClock().now().addingTimeInterval(60));
    const SnapshotCache cache({.todos = 2}, wallClock);
    // The second pass loads the unchanged file again and must find the same two items and the same
    // count.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        const auto snapshot = cache.load();
        ASSERT_TRUE(snapshot && snapshot->glance && snapshot->glance->todos);
        // The count is the file's own number, not the length of the shortened list: 5 stays 5 with
        // two items kept.
        EXPECT_EQ(snapshot->glance->todos->count, 5);
        EXPECT_EQ(snapshot->glance->todos->items,
                  (std::vector{Glance::Todo{.title = "1"}, Glance::Todo{.title = "2"}}));
    }
}

}  // namespace
}  // namespace kelda
