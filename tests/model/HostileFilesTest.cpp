// Files that a crash, a confused writer or an attacker could leave where glance.json belongs. Every
// load runs on a thread of its own, so that one that hangs fails its test instead of stalling the
// suite.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <type_traits>

#include "model/Store.hpp"
#include "support/TemporaryContainer.hpp"

namespace kelda {
namespace {

using testing::TemporaryContainer;
using namespace std::chrono_literals;

/// Far longer than any load takes, even of the largest file here under a sanitizer on a busy machine:
/// a bound on hangs, not on speed.
constexpr auto hangGuard = 30s;

/// Starts `work` on a thread of its own. Unlike std::async's, the future does not wait for the thread
/// when dropped, so a test can give up on a call that hangs instead of hanging with it.
template <class Work>
std::future<std::invoke_result_t<Work>> startDetached(Work work) {
    std::packaged_task<std::invoke_result_t<Work>()> task(std::move(work));
    auto result = task.get_future();
    std::thread(std::move(task)).detach();
    return result;
}

/// Waits for `pending` within the hang guard; fails the test when it is still running by then.
template <class Result>
::testing::AssertionResult finishesInTime(std::future<Result>& pending) {
    if (pending.wait_for(hangGuard) == std::future_status::ready) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "still running after " << hangGuard.count() << " s";
}

void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string nested(int depth) {
    return R"({"extra": )" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

TEST(HostileFiles, GiveNothingPromptly) {
    using namespace std::string_literals;
    const auto holding = [](std::string bytes) {
        return [bytes](const std::filesystem::path& path) { writeBytes(path, bytes); };
    };
    const auto makeFifo = [](const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); };
    const auto makeSocket = [](const std::filesystem::path& path) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    };
    const auto makeDirectory = [](const std::filesystem::path& path) { std::filesystem::create_directory(path); };
    const auto linkToZero = [](const std::filesystem::path& path) {
        std::filesystem::create_symlink("/dev/zero", path);
    };
    const auto linkLoop = [](const std::filesystem::path& path) { std::filesystem::create_symlink(path, path); };
    const auto missing = [](const std::filesystem::path&) {};

    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    };
    const Case cases[] = {
        {"missing", missing},
        {"empty", holding("")},
        {"one byte", holding("{")},
        {"invalid UTF-8", holding("{\"glance\": {\"role\": \"\xC3\x28\"}}")},
        {"nested deeper than the parser allows", holding(nested(5'000))},
        {"nested 100 000 deep", holding(nested(100'000))},
        // JSON text never starts with a byte-order mark, and decoding repairs nothing; writers are
        // told to leave it out.
        {"byte-order mark", holding("\xEF\xBB\xBF{}")},
        {"byte-order mark before an integer beyond 64 bits",
         holding("\xEF\xBB\xBF{\"extra\": 123456789012345678901234567890}")},
        {"NUL inside a string", holding("{\"glance\": {\"role\": \"own\0er\"}}"s)},
        // What a crash can leave when the size reached the disk and the last bytes did not.
        {"NULs after the document", holding("{}\0\0\0\0"s)},
        {"fifo", makeFifo},
        {"socket", makeSocket},
        {"directory", makeDirectory},
        {"link to /dev/zero", linkToZero},
        {"symlink loop", linkLoop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryContainer container;
        c.make(container.snapshotPath());
        auto pending = startDetached([] { return Store::load(); });
        ASSERT_TRUE(finishesInTime(pending));
        EXPECT_EQ(pending.get(), std::nullopt);
    }
}

TEST(HostileFiles, AHundredMegabyteListDecodesWhole) {
    constexpr int itemCount = 1'000'000;
    const TemporaryContainer container;
    {
        std::ofstream file(container.snapshotPath(), std::ios::binary);
        file << R"({"version": 1, "signed_in": true, "glance": {"todos": {"count": 1, "items": [)";
        for (int index = 0; index < itemCount; ++index) {
            if (index > 0) file << ", ";
            file << R"({"title": "Call the lab about invoice )" << index
                 << R"(", "time": "10:30", "overdue": false, "href": "/todos/)" << index << "\"}";
        }
        file << "]}}}";
    }
    ASSERT_GE(std::filesystem::file_size(container.snapshotPath()), 100u << 20);

    const auto start = std::chrono::steady_clock::now();
    auto pending = startDetached([] { return Store::load(); });
    ASSERT_TRUE(finishesInTime(pending));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("loaded in %.2f s\n", took.count());

    const auto snapshot = pending.get();
    ASSERT_TRUE(snapshot && snapshot->glance && snapshot->glance->todos && snapshot->glance->todos->items);
    const auto& items = *snapshot->glance->todos->items;
    ASSERT_EQ(items.size(), std::size_t{itemCount});
    EXPECT_EQ(items.back().title, "Call the lab about invoice " + std::to_string(itemCount - 1));
}

TEST(HostileFiles, AFileGrowingWhileReadGivesTheDocumentOrNothing) {
    // Spaces after a document leave it valid, so a reading that is not refused must be that document.
    constexpr std::string_view document = R"({"version": 7})";
    const TemporaryContainer container;
    container.writeSnapshot(document);

    std::atomic<bool> growing{true};
    std::thread writer([&] {
        std::ofstream file(container.snapshotPath(), std::ios::binary | std::ios::app);
        const std::string spaces(1024, ' ');
        while (growing) {
            file.write(spaces.data(), static_cast<std::streamsize>(spaces.size()));
            file.flush();
            std::this_thread::sleep_for(50us);
        }
    });

    struct Readings {
        int whole = 0;
        int nothing = 0;
        int other = 0;
    };
    auto pending = startDetached([] {
        Readings readings;
        for (const auto end = std::chrono::steady_clock::now() + 1s; std::chrono::steady_clock::now() < end;) {
            const auto snapshot = Store::load();
            if (!snapshot) {
                ++readings.nothing;
            } else if (*snapshot == Snapshot{.version = 7}) {
                ++readings.whole;
            } else {
                ++readings.other;
            }
        }
        return readings;
    });
    const auto finished = finishesInTime(pending);
    growing = false;
    writer.join();
    ASSERT_TRUE(finished);

    const Readings readings = pending.get();
    std::printf("readings while growing: %d whole, %d nothing\n", readings.whole, readings.nothing);
    EXPECT_EQ(readings.other, 0);
    EXPECT_GT(readings.whole + readings.nothing, 0);
}

}  // namespace
}  // namespace kelda
