// Timelines loaded on the loader's own thread and handed to a real GLib main loop: widgets asking
// together share one load, a request asked again before its load starts is replaced, one asked while
// a read is under way is answered by it when the file stays the same, timelines keep only the list
// items faces show, what is let go of is freed on the loader's thread, and destruction waits for a
// load under way.
#include "desktop/scheduling/TimelineLoader.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "desktop/support/MainLoop.hpp"
#include "support/ScopedEnvironment.hpp"
#include "support/TemporaryDirectory.hpp"

namespace kelda {
namespace {

using namespace std::chrono_literals;

/// A clock that counts its readings and, while shut, holds each reading until it is opened: the
/// provider reads it at the start of a load, so a shut clock holds a load under way.
class GatedClock final : public Clock {
public:
    Date now() const override {
        std::unique_lock lock(mutex_);
        ++readings_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        return Date{1'765'000'060};
    }

    void shut() { set(false); }
    void open() { set(true); }

    int readings() const {
        const std::scoped_lock lock(mutex_);
        return readings_;
    }

    /// Whether `count` readings were made, waiting up to five seconds for them.
    bool waitForReadings(int count) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return readings_ >= count; });
    }

private:
    void set(bool open) {
        const std::scoped_lock lock(mutex_);
        open_ = open;
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable int readings_ = 0;
    bool open_ = true;
};

/// What the loader handed over, in order, on the main loop's thread.
struct Delivery {
    std::size_t widget;
    std::uint64_t ticket;
    TimelineLoader::SharedTimeline timeline;
};

/// A loader on a gated clock that notes every delivery.
class TimelineLoading : public ::testing::Test {
protected:
    TimelineLoader::Loaded noter() {
        return [this](std::size_t widget, std::uint64_t ticket, TimelineLoader::SharedTimeline timeline) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread) << "delivered off the main loop's thread";
            delivered.push_back({widget, ticket, std::move(timeline)});
        };
    }

    /// The widget and ticket of each delivery.
    std::vector<std::pair<std::size_t, std::uint64_t>> asked() const {
        std::vector<std::pair<std::size_t, std::uint64_t>> pairs;
        for (const Delivery& each : delivered) pairs.emplace_back(each.widget, each.ticket);
        return pairs;
    }

    const std::thread::id mainThread = std::this_thread::get_id();
    GatedClock clock;
    std::vector<Delivery> delivered;
};

using Asked = std::vector<std::pair<std::size_t, std::uint64_t>>;

TEST_F(TimelineLoading, WidgetsAskingTogetherShareOneLoad) {
    TimelineLoader loader(GlanceProvider(clock), noter());
    loader.request(0, 1);
    loader.request(1, 2);
    loader.request(2, 3);
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return delivered.size() == 3; })) << delivered.size();
    EXPECT_EQ(asked(), (Asked{{0, 1}, {1, 2}, {2, 3}}));
    EXPECT_NE(delivered[0].timeline, nullptr);
    EXPECT_EQ(delivered[1].timeline, delivered[0].timeline);
    EXPECT_EQ(delivered[2].timeline, delivered[0].timeline);
    // A load reads the clock twice: before the file, and for the time of the next reload.
    EXPECT_EQ(clock.readings(), 2);
}

TEST_F(TimelineLoading, ARequestAskedAgainBeforeItsLoadStartsIsReplaced) {
    TimelineLoader loader(GlanceProvider(clock), noter());
    clock.shut();
    loader.request(0, 1);
    loader.request(0, 2);
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return clock.readings() == 1; })) << "no load started";

    // Asked while the load for ticket 2 is under way: 3 waits for the next load, and 4 replaces it.
    loader.request(0, 3);
    loader.request(1, 5);
    loader.request(0, 4);
    clock.open();
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return delivered.size() >= 3; })) << delivered.size();
    EXPECT_FALSE(testing::runMainLoopUntil([&] { return delivered.size() > 3; }, 200ms)) << "a replaced request loaded";
    EXPECT_EQ(asked(), (Asked{{0, 2}, {0, 4}, {1, 5}}));
    EXPECT_EQ(clock.readings(), 4);
}

TEST_F(TimelineLoading, AsksDuringAReadOfAFileLeftAloneAreAnsweredByIt) {
    struct Case {
        bool rewrittenMeanwhile;
        Asked asked;
        int readings;
    };
    const Case cases[] = {
        // One read: the asks made while it ran take its timeline, the first ask's ticket overtaken.
        {false, {{0, 2}, {1, 3}}, 2},
        // A file written while it was read is read again for the asks made meanwhile.
        {true, {{0, 1}, {0, 2}, {1, 3}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rewrittenMeanwhile ? "rewritten" : "left alone");
        delivered.clear();
        const testing::TemporaryDirectory container;
        testing::ScopedEnvironment environment;
        environment.set("KELDA_CONTAINER", container.path().string());
        std::ofstream(container.path() / "glance.json") << R"({"version":1,"glance":{"role":"first"}})";
        GatedClock gated;
        TimelineLoader loader(GlanceProvider(gated), noter());
        gated.shut();
        loader.request(0, 1);
        ASSERT_TRUE(testing::runMainLoopUntil([&] { return gated.readings() == 1; })) << "no load started";
        loader.request(0, 2);
        loader.request(1, 3);
        if (c.rewrittenMeanwhile) {
            std::ofstream(container.path() / "glance.json") << R"({"version":1,"glance":{"role":"second"}})";
        }
        gated.open();
        ASSERT_TRUE(testing::runMainLoopUntil([&] { return delivered.size() >= c.asked.size(); })) << delivered.size();
        EXPECT_FALSE(testing::runMainLoopUntil([&] { return delivered.size() > c.asked.size(); }, 200ms));
        EXPECT_EQ(asked(), c.asked);
        EXPECT_EQ(gated.readings(), c.readings);
        EXPECT_EQ(delivered.back().timeline->entries.front().snapshot->glance->role,
                  c.rewrittenMeanwhile ? "second" : "first");
    }
}

TEST_F(TimelineLoading, TimelinesKeepOnlyTheItemsAFaceShowsAndTheCounts) {
    const testing::TemporaryDirectory container;
    testing::ScopedEnvironment environment;
    environment.set("KELDA_CONTAINER", container.path().string());
    std::ofstream(container.path() / "glance.json")
        << R"({"glance":{"todos":{"count":6,"items":[{"title":"1"},{"title":"2"},{"title":"3"},{"title":"4"},)"
        << R"({"title":"5"},{"title":"6"}]},"numbers":{"items":[{"key":"a"},{"key":"b"},{"key":"c"},{"key":"d"}]}}})";
    TimelineLoader loader(GlanceProvider(clock), noter());
    loader.request(0, 1);
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return delivered.size() == 1; }));
    const Glance& glance = *delivered[0].timeline->entries.front().snapshot->glance;
    EXPECT_EQ(glance.todos->count, 6);
    EXPECT_EQ(glance.todos->items->size(), 4u);
    EXPECT_EQ(glance.todos->items->back().title, "4");
    EXPECT_EQ(glance.numbers->items->size(), 3u);
}

TEST_F(TimelineLoading, WhatItIsGivenToReleaseIsFreedOnItsOwnThread) {
    TimelineLoader loader(GlanceProvider(clock), noter());
    std::atomic<bool> freed = false;
    std::optional<std::thread::id> freedOn;
    loader.release(std::shared_ptr<const int>(new int(7), [&](const int* value) {
        freedOn = std::this_thread::get_id();
        delete value;
        freed = true;
    }));
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return freed.load(); })) << "never freed";
    EXPECT_NE(freedOn, mainThread);
}

/// Destroys a loader whose load is under way, with a further request waiting behind it; exits 0
/// when the destruction waited for the load, started none after it and delivered nothing.
[[noreturn]] void destroyWithALoadUnderWay() {
    GatedClock clock;
    int deliveries = 0;
    auto loader = std::make_optional<TimelineLoader>(
        GlanceProvider(clock), [&](std::size_t, std::uint64_t, TimelineLoader::SharedTimeline) { ++deliveries; });
    clock.shut();
    loader->request(0, 1);
    if (!testing::runMainLoopUntil([&] { return clock.readings() == 1; })) std::exit(2);
    loader->request(1, 2);

    std::thread opener([&] { clock.open(); });
    loader.reset();
    const int readings = clock.readings();
    opener.join();
    // What the finished load posted stays on the main context, and refers to the loader: the
    // loop must not run again, so this process ends here.
    std::exit(readings == 2 && deliveries == 0 ? 0 : 1);
}

TEST(TimelineLoaderDeathTest, DestroyedWithALoadUnderWayItWaitsForTheLoadAndStartsNoOther) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(destroyWithALoadUnderWay(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kelda
