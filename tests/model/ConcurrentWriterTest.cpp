// The host application rewrites glance.json whenever it likes, while widgets read it on several
// threads. These tests race a writer against readers and sort every reading into a whole document,
// nothing, or a torn mixture of two documents that no writer ever wrote.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "model/SnapshotDecoder.hpp"
#include "model/Store.hpp"
#include "support/TemporaryContainer.hpp"
#include "timeline/GlanceProvider.hpp"

namespace kelda {
namespace {

using testing::TemporaryContainer;
using namespace std::chrono_literals;

constexpr std::array<char, 3> marks = {'1', '2', '3'};
constexpr auto raceDuration = 2s;
constexpr int chunksPerRewrite = 16;

/// A document of the same length for every mark, which it carries in every item and at both ends.
/// Cut anywhere and joined to another document's remainder, the bytes still decode, to a day in
/// which the marks disagree.
std::string document(char mark) {
    const std::string m(1, mark);
    std::string text = R"({"version": )" + m + R"(, "signed_in": true, "glance": {"role": "role )" + m +
                       R"(", "todos": {"count": )" + m + R"(, "items": [)";
    for (int index = 0; index < 2000; ++index) {
        if (index > 0) text += ", ";
        text += R"({"title": "Call the lab )" + m + R"(", "time": "1)" + m + R"(:30", "href": "/todos/)" + m + "\"}";
    }
    return text + R"(]}, "unread": )" + m + "}}";
}

/// How the writer replaces the file.
enum class Rewrite {
    /// Truncates glance.json and writes the new bytes into it, a chunk at a time.
    inPlace,
    /// Writes a temporary file beside it, then renames that over glance.json.
    replaceByRename,
};

void writeInChunks(const std::filesystem::path& path, std::string_view bytes) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    const std::size_t chunk = bytes.size() / chunksPerRewrite + 1;
    for (std::size_t offset = 0; offset < bytes.size(); offset += chunk) {
        const std::string_view piece = bytes.substr(offset, chunk);
        ASSERT_EQ(::write(file, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
    }
    ::close(file);
}

void rewrite(Rewrite how, const std::filesystem::path& path, std::string_view bytes) {
    if (how == Rewrite::inPlace) return writeInChunks(path, bytes);
    const std::filesystem::path temporary = path.string() + ".tmp";
    writeInChunks(temporary, bytes);
    ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
}

/// What the readers saw, across all their threads.
struct Tally {
    std::atomic<int> whole{0};
    std::atomic<int> nothing{0};
    std::atomic<int> torn{0};
    std::array<std::atomic<bool>, marks.size()> seen{};
};

/// Sorts one reading into the tally.
class Referee {
public:
    Referee() {
        for (char mark : marks) {
            auto decoded = decodeSnapshotOrNothing(document(mark));
            EXPECT_TRUE(decoded.has_value());
            documents_.push_back(decoded.value_or(Snapshot{}));
        }
    }

    void judge(const std::optional<Snapshot>& reading, Tally& tally) const {
        if (!reading) {
            ++tally.nothing;
            return;
        }
        for (std::size_t index = 0; index < documents_.size(); ++index) {
            if (*reading == documents_[index]) {
                ++tally.whole;
                tally.seen[index] = true;
                return;
            }
        }
        ++tally.torn;
    }

private:
    std::vector<Snapshot> documents_;
};

/// Rewrites glance.json over and over, one way, while two threads load it and a third asks the
/// provider for entries, until the race has run its course.
void race(Rewrite how, const TemporaryContainer& container, Tally& tally) {
    const Referee referee;
    rewrite(how, container.snapshotPath(), document(marks.front()));
    std::atomic<bool> running{true};
    std::atomic<int> rewrites{0};

    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (std::size_t next = 1; running; ++next, ++rewrites) {
            rewrite(how, container.snapshotPath(), document(marks[next % marks.size()]));
        }
    });
    for (int index = 0; index < 2; ++index) {
        threads.emplace_back([&] {
            while (running) referee.judge(Store::load(), tally);
        });
    }
    threads.emplace_back([&] {
        const FixedClock clock(Date{1'765'000'000});
        const GlanceProvider provider(clock);
        while (running) {
            provider.getTimeline({}, [&](Timeline<GlanceEntry> timeline) {
                referee.judge(timeline.entries.front().snapshot, tally);
            });
            provider.getSnapshot({}, [&](GlanceEntry entry) { referee.judge(entry.snapshot, tally); });
        }
    });

    std::this_thread::sleep_for(raceDuration);
    running = false;
    for (std::thread& thread : threads) thread.join();

    std::printf("%d rewrites; readings: %d whole, %d nothing, %d torn\n", rewrites.load(), tally.whole.load(),
                tally.nothing.load(), tally.torn.load());
    // The race only proves something if the readers saw the file change under them.
    int documentsSeen = 0;
    for (const auto& seen : tally.seen) documentsSeen += seen ? 1 : 0;
    EXPECT_GE(documentsSeen, 2);
}

/// Whether every change made after a stat gets a time stamp of its own, so that a reader comparing
/// two stats always sees it. File systems with coarse time stamps give two changes within one clock
/// tick the same one, and a reader cannot tell them apart by stat alone.
bool changesAfterAStatAreAlwaysSeen(const std::filesystem::path& path) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool alwaysSeen = file >= 0;
    for (int attempt = 0; attempt < 3 && alwaysSeen; ++attempt) {
        struct stat before {}, after {};
        alwaysSeen = ::fstat(file, &before) == 0 && ::write(file, "x", 1) == 1 && ::fstat(file, &after) == 0 &&
                     (before.st_ctim.tv_sec != after.st_ctim.tv_sec || before.st_ctim.tv_nsec != after.st_ctim.tv_nsec);
    }
    if (file >= 0) ::close(file);
    std::filesystem::remove(path);
    return alwaysSeen;
}

TEST(ConcurrentWriter, RewritingInPlaceGivesWholeDocumentsOrNothing) {
    const TemporaryContainer container;
    const bool detectable = changesAfterAStatAreAlwaysSeen(container.directory() / "probe");
    Tally tally;
    race(Rewrite::inPlace, container, tally);
    if (detectable) {
        EXPECT_EQ(tally.torn, 0);
    } else {
        // A truncation and a rewrite to the same length within one time-stamp tick leave size and
        // times as they were, so a reader may mix the two documents; the count above shows how often.
        std::printf("this file system's time stamps are coarse: torn readings are counted, not refused\n");
    }
}

TEST(ConcurrentWriter, ReplacingByRenameGivesWholeDocumentsOnly) {
    const TemporaryContainer container;
    Tally tally;
    race(Rewrite::replaceByRename, container, tally);
    EXPECT_EQ(tally.torn, 0);
    EXPECT_EQ(tally.nothing, 0);
    EXPECT_GT(tally.whole, 0);
}

}  // namespace
}  // namespace kelda
