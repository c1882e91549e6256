// Work posted from any thread runs on the main loop's thread in the order posted, and work still
// queued when the queue goes never runs.
#include "desktop/base/MainLoopQueue.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace kelda {
namespace {

using namespace std::chrono_literals;

/// Runs the default main context until `done` holds or a generous deadline passes.
template <class Done>
bool iterateUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(1ms);
    }
    return done();
}

/// Runs what is ready on the default main context, without waiting.
void iterateReady() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

TEST(MainLoopQueueTest, RunsWorkFromEveryThreadOnTheMainThreadInTheOrderPosted) {
    constexpr int threads = 4;
    constexpr int perThread = 500;
    MainLoopQueue queue;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(threads);
    int offThread = 0;
    {
        std::vector<std::jthread> posters;
        for (int poster = 0; poster < threads; ++poster) {
            posters.emplace_back([&, poster] {
                for (int number = 0; number < perThread; ++number) {
                    queue.post([&, poster, number] {
                        if (std::this_thread::get_id() != mainThread) ++offThread;
                        seen[poster].push_back(number);
                    });
                }
            });
        }
    }
    ASSERT_TRUE(iterateUntil([&] {
        std::size_t total = 0;
        for (const auto& each : seen) total += each.size();
        return total == threads * perThread;
    }));
    EXPECT_EQ(offThread, 0);
    for (const auto& each : seen) {
        for (int number = 0; number < perThread; ++number) ASSERT_EQ(each[number], number);
    }
}

TEST(MainLoopQueueTest, WorkPostedByWorkRunsAfterWhatWasAlreadyQueued) {
    MainLoopQueue queue;
    std::vector<int> order;
    queue.post([&] {
        order.push_back(1);
        queue.post([&] { order.push_back(3); });
    });
    queue.post([&] { order.push_back(2); });
    ASSERT_TRUE(iterateUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MainLoopQueueTest, DropsWorkStillQueuedWhenDestroyed) {
    auto owner = std::make_shared<int>(0);
    int ran = 0;
    {
        MainLoopQueue queue;
        std::jthread poster([&] {
            for (int number = 0; number < 100; ++number) queue.post([&ran, owner] { ++ran; });
        });
    }
    iterateReady();
    EXPECT_EQ(ran, 0);
    // The work let go of what it held.
    EXPECT_EQ(owner.use_count(), 1);
}

TEST(MainLoopQueueTest, RunsNoMoreOnceItsOwnWorkDestroysIt) {
    auto queue = std::make_optional<MainLoopQueue>();
    int ran = 0;
    queue->post([&] {
        ++ran;
        queue.reset();
    });
    queue->post([&] { ++ran; });
    ASSERT_TRUE(iterateUntil([&] { return !queue.has_value(); }));
    iterateReady();
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace kelda
