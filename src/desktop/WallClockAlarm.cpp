#include "desktop/WallClockAlarm.hpp"

#include <glib-unix.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <system_error>

namespace kelda {

TimerAlarm::TimerAlarm(std::function<void()> wentOff)
    : wentOff_(std::move(wentOff)), descriptor_(::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC)) {
    if (descriptor_ < 0) throw std::system_error(errno, std::generic_category(), "cannot make a wall-clock timer");
    source_ = g_unix_fd_add(descriptor_, G_IO_IN, &TimerAlarm::readable, this);
}

TimerAlarm::~TimerAlarm() {
    g_source_remove(source_);
    ::close(descriptor_);
}

void TimerAlarm::setAt(Date date) {
    const double seconds = std::floor(date.secondsSince1970);
    // An all-zero expiry would disarm the timer rather than set it off at once.
    const long nanoseconds = std::max(1L, static_cast<long>((date.secondsSince1970 - seconds) * 1e9));
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(std::max(seconds, 0.0));
    when.it_value.tv_nsec = nanoseconds;
    ::timerfd_settime(descriptor_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr);
}

gboolean TimerAlarm::readable(gint descriptor, GIOCondition, gpointer self) {
    std::uint64_t expirations = 0;
    // ECANCELED: the wall clock was set, which is as much a reason to look at the time again.
    const ssize_t read = ::read(descriptor, &expirations, sizeof expirations);
    if (read > 0 || errno == ECANCELED) static_cast<TimerAlarm*>(self)->wentOff_();
    return G_SOURCE_CONTINUE;
}

}  // namespace kelda
