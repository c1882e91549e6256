// The desktop's alarms on the one wall-clock timer they share, run by a real GLib main loop.
#include "desktop/scheduling/WallClockAlarm.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "desktop/support/MainLoop.hpp"

namespace kelda {
namespace {

using namespace std::chrono_literals;

/// The wall clock `seconds` from now.
Date fromNow(double seconds) { return Date{static_cast<double>(g_get_real_time()) / 1e6 + seconds}; }

/// A clock and alarms named by letter that note their name each time they go off.
class AlarmClockTest : public ::testing::Test {
protected:
    AlarmClock::Alarm& alarm(const std::string& name) {
        // A list never moves its elements, so the returned reference stays valid as more alarms
        // are added. The name is captured by copy because the callback outlives this call.
        return alarms_.emplace_back(clock, [this, name] { wentOff.push_back(name); });
    }

    // Declared before the alarms that are built on it, so it is destroyed after them.
    AlarmClock clock;
    std::vector<std::string> wentOff;

private:
    std::list<AlarmClock::Alarm> alarms_;
};

// Set in the order a, b, c but due at 0.3, 0.1 and 0.2 seconds, so neither the order of setting
// nor the names could give the expected b, c, a.
TEST_F(AlarmClockTest, AlarmsGoOffEarliestFirst) {
    alarm("a").setAt(fromNow(0.3));
    alarm("b").setAt(fromNow(0.1));
    alarm("c").setAt(fromNow(0.2));
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return wentOff.size() == 3; }));
    EXPECT_EQ(wentOff, (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(AlarmClockTest, ASettingReplacesTheOneBefore) {
    AlarmClock::Alarm& a = alarm("a");
    a.setAt(fromNow(0.1));
    alarm("b").setAt(fromNow(0.2));
    // Had the setting for 0.1 survived, a would go off before b at 0.2.
    a.setAt(fromNow(0.3));
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return wentOff.size() == 2; }));
    EXPECT_EQ(wentOff, (std::vector<std::string>{"b", "a"}));
    // The condition never holds, so this runs the loop for the full 200 ms and gives a surplus
    // alarm time to show itself.
    testing::runMainLoopUntil([] { return false; }, 200ms);
    EXPECT_EQ(wentOff.size(), 2u) << "an alarm went off twice for one setting";
}

TEST_F(AlarmClockTest, AnAlarmTakenAwayNeverGoesOff) {
    {
        AlarmClock::Alarm gone(clock, [&] { wentOff.push_back("gone"); });
        gone.setAt(fromNow(0.1));
    }
    // Due after the destroyed alarm's 0.1 seconds, so by the time b is noted the other would have
    // been noted too.
    alarm("b").setAt(fromNow(0.2));
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return wentOff.size() == 1; }));
    EXPECT_EQ(wentOff, (std::vector<std::string>{"b"}));
}

TEST_F(AlarmClockTest, APassedDateGoesOffAtOnceAndOneBeyondAnyCalendarNever) {
    alarm("never").setAt(Date{1e300});
    // A date that is not a number counts as due at once, like one in the past. Only the huge
    // finite date stays silent.
    alarm("no number").setAt(Date{std::numeric_limits<double>::quiet_NaN()});
    alarm("passed").setAt(Date{0});
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return wentOff.size() == 2; }, 1s));
    EXPECT_EQ(wentOff, (std::vector<std::string>{"no number", "passed"}));
    testing::runMainLoopUntil([] { return false; }, 200ms);
    EXPECT_EQ(wentOff.size(), 2u);
}

TEST_F(AlarmClockTest, AnAlarmSetAgainAsItGoesOffGoesOffAgain) {
    int times = 0;
    // The callback sets the very alarm that is running it. The first two runs set it again and the
    // third does not, so `times` stops at 3.
    AlarmClock::Alarm again(clock, [&] {
        if (++times < 3) again.setAt(fromNow(0.05));
    });
    again.setAt(fromNow(0.05));
    EXPECT_TRUE(testing::runMainLoopUntil([&] { return times == 3; }));
}

}  // namespace
}  // namespace kelda
