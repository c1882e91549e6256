// The scheduling of a placed widget, driven by a clock and an alarm the test moves by hand.
#include "desktop/scheduling/WidgetTimeline.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace kelda {
namespace {

class SettableClock final : public Clock {
public:
    explicit SettableClock(double seconds) : now_{seconds} {}
    Date now() const override { return now_; }
    void set(double seconds) { now_ = Date{seconds}; }

private:
    Date now_;
};

class RecordingAlarm final : public WallClockAlarm {
public:
    void setAt(Date date) override { setting = date; }
    std::optional<Date> setting;
};

Snapshot snapshotWrittenAt(double seconds) {
    Snapshot snapshot;
    snapshot.writtenAt = seconds;
    return snapshot;
}

/// A timeline as the provider makes them: entries at `dates`, reloaded at `reload`.
WidgetTimeline::SharedTimeline timelineOf(std::vector<double> dates, double reload) {
    Timeline<GlanceEntry> timeline{.policy = TimelineReloadPolicy::after(Date{reload})};
    for (double date : dates) timeline.entries.push_back(GlanceEntry{Date{date}, snapshotWrittenAt(date)});
    return std::make_shared<const Timeline<GlanceEntry>>(std::move(timeline));
}

struct Harness {
    explicit Harness(double providerNow, double wallNow) : providerClock(providerNow), wallClock(wallNow) {}

    SettableClock providerClock;
    SettableClock wallClock;
    RecordingAlarm alarm;
    std::vector<std::uint64_t> requests;
    std::vector<double> shown;  // the dates of the entries shown, in order
    WidgetTimeline timeline{providerClock, wallClock, alarm,
                            [this](std::uint64_t ticket) { requests.push_back(ticket); },
                            [this](std::shared_ptr<const GlanceEntry> entry) { shown.push_back(entry->date.secondsSince1970); }};
};

TEST(WidgetTimeline, ShowsTheEntryAndAsksAgainAtTheReloadDate) {
    Harness harness(1000, 1000);
    harness.timeline.reload();
    ASSERT_EQ(harness.requests, std::vector<std::uint64_t>{1});
    EXPECT_FALSE(harness.timeline.hasTimeline());

    harness.timeline.deliver(1, timelineOf({1000}, 1900));
    EXPECT_EQ(harness.shown, std::vector<double>{1000});
    EXPECT_EQ(harness.alarm.setting, Date{1900});

    // Woken early (the clock was set back and forth), nothing is due yet: the alarm stays.
    harness.wallClock.set(1500);
    harness.providerClock.set(1500);
    harness.timeline.wake();
    EXPECT_EQ(harness.requests.size(), 1u);
    EXPECT_EQ(harness.alarm.setting, Date{1900});

    harness.wallClock.set(1900);
    harness.providerClock.set(1900);
    harness.timeline.wake();
    EXPECT_EQ(harness.requests, (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(harness.shown.size(), 1u) << "the entry on show stays until the new timeline comes";
}

TEST(WidgetTimeline, ShowsEachEntryFromItsDate) {
    Harness harness(1000, 1000);
    harness.timeline.reload();
    harness.timeline.deliver(1, timelineOf({1000, 1300, 1600}, 1900));
    EXPECT_EQ(harness.shown, std::vector<double>{1000});
    EXPECT_EQ(harness.alarm.setting, Date{1300});

    // A suspend that sleeps past two entries wakes to the latest whose date has come.
    harness.wallClock.set(1650);
    harness.timeline.wake();
    EXPECT_EQ(harness.shown, (std::vector<double>{1000, 1600}));
    EXPECT_EQ(harness.alarm.setting, Date{1900});
}

TEST(WidgetTimeline, AClockSetPastTheReloadDateReloadsAtOnce) {
    Harness harness(1000, 1000);
    harness.timeline.reload();
    harness.timeline.deliver(1, timelineOf({1000}, 1900));
    harness.wallClock.set(90000);
    harness.timeline.wake();
    EXPECT_EQ(harness.requests.size(), 2u);
}

TEST(WidgetTimeline, DropsATimelineOvertakenByALaterRequest) {
    Harness harness(1000, 1000);
    harness.timeline.reload();
    harness.timeline.reload();  // the snapshot changed while the first load ran
    EXPECT_EQ(harness.timeline.deliver(1, timelineOf({1000}, 1900)), nullptr);
    EXPECT_TRUE(harness.shown.empty());
    EXPECT_FALSE(harness.timeline.hasTimeline());
    const auto first = timelineOf({1010}, 1910);
    EXPECT_EQ(harness.timeline.deliver(2, first), nullptr);
    EXPECT_EQ(harness.shown, std::vector<double>{1010});

    // A later timeline hands back the one it replaced, for the caller to let go of.
    harness.timeline.reload();
    EXPECT_EQ(harness.timeline.deliver(3, timelineOf({1020}, 1920)), first);
}

TEST(WidgetTimeline, AFixedProviderClockIsReloadedAfterTheIntervalInRealTime) {
    // The provider's clock stands still far in the past; the wall clock runs on.
    Harness harness(500, 1'000'000);
    harness.timeline.reload();
    harness.timeline.deliver(1, timelineOf({500}, 1400));
    EXPECT_EQ(harness.alarm.setting, Date{1'000'900});

    harness.wallClock.set(1'000'900);
    harness.timeline.wake();
    EXPECT_EQ(harness.requests.size(), 2u);
}

}  // namespace
}  // namespace kelda
