#include "timeline/GlanceProvider.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "model/Store.hpp"
#include "support/TemporaryContainer.hpp"

namespace kelda {
namespace {

using testing::TemporaryContainer;

constexpr std::string_view signedInDay = R"({"signed_in": true, "written_at": 100, "glance": {"role": "owner"}})";

/// A clock that advances 60 seconds per reading and can run an action on a given reading, so tests
/// can tell whether the file was read before or after the clock.
class ScriptedClock final : public Clock {
public:
    explicit ScriptedClock(double start) : next_(start) {}

    Date now() const override {
        ++reads_;
        if (onRead_ && reads_ == actionReading_) onRead_();
        const Date date{next_};
        next_ += 60;
        return date;
    }

    void onReading(int reading, std::function<void()> action) {
        actionReading_ = reading;
        onRead_ = std::move(action);
    }

    int reads() const { return reads_; }

private:
    mutable double next_;
    mutable int reads_ = 0;
    int actionReading_ = 0;
    std::function<void()> onRead_;
};

struct Delivered {
    std::vector<GlanceEntry> entries;
    std::vector<Timeline<GlanceEntry>> timelines;
};

Delivered snapshotOf(const GlanceProvider& provider, bool isPreview) {
    Delivered delivered;
    provider.getSnapshot({.isPreview = isPreview}, [&](GlanceEntry entry) { delivered.entries.push_back(entry); });
    return delivered;
}

Delivered timelineOf(const GlanceProvider& provider) {
    Delivered delivered;
    provider.getTimeline({}, [&](Timeline<GlanceEntry> timeline) { delivered.timelines.push_back(timeline); });
    return delivered;
}

TEST(GlanceProvider, TimelineHoldsOneEntryDatedBeforeTheLoadAndReloadsAfterIt) {
    const TemporaryContainer container;
    ScriptedClock clock(10'000);
    // The first reading writes the file: a timeline that read the clock first sees it.
    clock.onReading(1, [&] { container.writeSnapshot(signedInDay); });
    const Delivered delivered = timelineOf(GlanceProvider(clock));

    ASSERT_EQ(delivered.timelines.size(), 1u);
    const Timeline<GlanceEntry>& timeline = delivered.timelines.front();
    ASSERT_EQ(timeline.entries.size(), 1u);
    EXPECT_EQ(timeline.entries.front().date, Date{10'000});
    ASSERT_TRUE(timeline.entries.front().snapshot);
    EXPECT_EQ(timeline.entries.front().snapshot->signedIn, true);
    // A fresh reading after the load, plus 900 seconds.
    EXPECT_EQ(timeline.policy.reloadDate, Date{10'060 + 900});
    EXPECT_EQ(clock.reads(), 2);
}

TEST(GlanceProvider, TimelineWithoutAFileCarriesNoSnapshotAndStillReloads) {
    const TemporaryContainer container;
    ScriptedClock clock(500);
    const Delivered delivered = timelineOf(GlanceProvider(clock));
    ASSERT_EQ(delivered.timelines.size(), 1u);
    const Timeline<GlanceEntry>& timeline = delivered.timelines.front();
    ASSERT_EQ(timeline.entries.size(), 1u);
    EXPECT_EQ(timeline.entries.front().snapshot, std::nullopt);
    EXPECT_LE(timeline.entries.front().date.secondsSince1970, timeline.policy.reloadDate.secondsSince1970 - 900);
}

TEST(GlanceProvider, SingleEntryReadsTheFileBeforeTheClock) {
    const TemporaryContainer container;
    ScriptedClock clock(2'000);
    clock.onReading(1, [&] { container.writeSnapshot(signedInDay); });
    const Delivered delivered = snapshotOf(GlanceProvider(clock), false);
    ASSERT_EQ(delivered.entries.size(), 1u);
    EXPECT_EQ(delivered.entries.front().date, Date{2'000});
    EXPECT_EQ(delivered.entries.front().snapshot, std::nullopt);
}

TEST(GlanceProvider, GalleryShowsTheSampleOnlyWhenNothingUsableWasRead) {
    const FixedClock clock(Date{50'000});
    const Snapshot& sample = Store::sample(clock);
    const Snapshot signedOut{.signedIn = false, .glance = Glance{}};

    struct Case {
        const char* name;
        std::optional<std::string> file;
        bool isPreview;
        std::optional<Snapshot> expected;
    };
    const Case cases[] = {
        {"no file, desktop", std::nullopt, false, std::nullopt},
        {"no file, gallery", std::nullopt, true, sample},
        {"unreadable file, gallery", "{", true, sample},
        {"no glance, desktop", R"({"signed_in": true})", false, Snapshot{.signedIn = true}},
        {"no glance, gallery", R"({"signed_in": true})", true, sample},
        {"null glance, gallery", R"({"signed_in": true, "glance": null})", true, sample},
        {"signed out with a glance, gallery", R"({"signed_in": false, "glance": {}})", true, signedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryContainer container;
        if (c.file) container.writeSnapshot(*c.file);
        const Delivered delivered = snapshotOf(GlanceProvider(clock), c.isPreview);
        ASSERT_EQ(delivered.entries.size(), 1u);
        EXPECT_EQ(delivered.entries.front().date, Date{50'000});
        EXPECT_EQ(delivered.entries.front().snapshot, c.expected);
    }
}

TEST(GlanceProvider, PlaceholderNeverReadsTheFileAndKeepsTheSamplesOldDate) {
    const TemporaryContainer container;
    container.writeSnapshot(signedInDay);
    const FixedClock firstUse(Date{1'000});
    const Snapshot& sample = Store::sample(firstUse);

    const FixedClock muchLater(Date{*sample.writtenAt + 7'201});
    const GlanceEntry entry = GlanceProvider(muchLater).placeholder({});
    EXPECT_EQ(entry.date, muchLater.now());
    EXPECT_EQ(entry.snapshot, sample);
    EXPECT_GT(entry.date.secondsSince1970 - *entry.snapshot->writtenAt, 7'200);
}

}  // namespace
}  // namespace kelda
