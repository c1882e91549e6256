#include "desktop/scheduling/WallClockAlarm.hpp"

#include <glib-unix.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <algorithm>
#include <system_error>
#include <vector>

namespace kelda {

namespace {

using Instant = std::pair<std::int64_t, long>;

// Far past any clock, and well inside what a double counts exactly in whole seconds.
constexpr double lastSecond = 1e15;

/// `date` as an instant, from one nanosecond past 1970 (a zero expiry would stop the timer rather
/// than set it off at once) to the last second counted.
Instant instantOf(Date date) {
    const double seconds = date.secondsSince1970;
    if (!(seconds > 0)) return {0, 1};  // also when it is no number at all
    if (seconds >= lastSecond) return {static_cast<std::int64_t>(lastSecond), 0};
    const double whole = std::floor(seconds);
    const long nanoseconds = std::min(static_cast<long>((seconds - whole) * 1e9), 999'999'999L);
    if (whole == 0 && nanoseconds == 0) return {0, 1};
    return {static_cast<std::int64_t>(whole), nanoseconds};
}

Instant wallClockNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return {static_cast<std::int64_t>(now.tv_sec), now.tv_nsec};
}

}  // namespace

AlarmClock::AlarmClock() : descriptor_(::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC)) {
    if (descriptor_ < 0) throw std::system_error(errno, std::generic_category(), "cannot make a wall-clock timer");
    source_.reset(g_unix_fd_add(descriptor_, G_IO_IN, &AlarmClock::readable, this));
}

AlarmClock::~AlarmClock() {
    source_.reset();
    ::close(descriptor_);
}

AlarmClock::Alarm::Alarm(AlarmClock& clock, std::function<void()> wentOff)
    : clock_(&clock), wentOff_(std::move(wentOff)) {}

AlarmClock::Alarm::~Alarm() { clock_->unset(*this); }

void AlarmClock::Alarm::setAt(Date date) { clock_->set(*this, date); }

void AlarmClock::set(Alarm& alarm, Date date) {
    unset(alarm);
    alarm.setting_ = Setting{instantOf(date), nextOrder_++};
    settings_.emplace(*alarm.setting_, &alarm);
    arm();
}

void AlarmClock::unset(Alarm& alarm) {
    // A timer left set for an alarm that is gone only wakes the loop once for nothing.
    if (alarm.setting_) settings_.erase(*std::exchange(alarm.setting_, std::nullopt));
}

void AlarmClock::arm() {
    // With no setting left the timer has gone off already, or goes off once for nothing.
    if (settings_.empty()) return;
    const Instant earliest = settings_.begin()->first.first;
    if (earliest == armedAt_) return;
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(earliest.first);
    when.it_value.tv_nsec = earliest.second;
    ::timerfd_settime(descriptor_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr);
    armedAt_ = earliest;
}

void AlarmClock::goOff(bool clockWasSet) {
    // The settings due now, taken before any goes off: an alarm set again while they go off waits
    // for the next round, and one taken away or set anew before its turn is passed over.
    const Instant now = wallClockNow();
    std::vector<Setting> due;
    for (const auto& [setting, alarm] : settings_) {
        if (!clockWasSet && setting.first > now) break;
        due.push_back(setting);
    }
    for (const Setting& setting : due) {
        const auto found = settings_.find(setting);
        if (found == settings_.end()) continue;
        Alarm* alarm = found->second;
        settings_.erase(found);
        alarm->setting_.reset();
        alarm->wentOff_();
    }
    armedAt_.reset();  // an expired or cancelled timer must be set again
    arm();
}

gboolean AlarmClock::readable(gint descriptor, GIOCondition, gpointer self) {
    std::uint64_t expirations = 0;
    // ECANCELED: the wall clock was set, which is as much a reason to look at the time again.
    const ssize_t read = ::read(descriptor, &expirations, sizeof expirations);
    if (read > 0 || errno == ECANCELED) static_cast<AlarmClock*>(self)->goOff(read <= 0);
    return G_SOURCE_CONTINUE;
}

}  // namespace kelda
