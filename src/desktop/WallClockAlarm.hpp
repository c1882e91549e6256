#pragma once

#include <glib.h>

#include <functional>

#include "host/Date.hpp"

namespace kelda {

/// A one-shot alarm at an instant of the wall clock. It also goes off when the wall clock is set,
/// so that whoever set it can judge the time afresh.
class WallClockAlarm {
public:
    virtual ~WallClockAlarm() = default;

    /// Goes off at `date`, at once when that has passed; replaces any earlier setting.
    virtual void setAt(Date date) = 0;
};

/// The alarm of the running desktop: an absolute `CLOCK_REALTIME` timer, so that it keeps to the
/// wall clock across suspend and goes off when the clock is set, watched by GLib's main loop.
class TimerAlarm final : public WallClockAlarm {
public:
    /// `wentOff` runs on the main loop's thread each time the alarm goes off or the clock is set.
    explicit TimerAlarm(std::function<void()> wentOff);
    ~TimerAlarm() override;
    TimerAlarm(const TimerAlarm&) = delete;
    TimerAlarm& operator=(const TimerAlarm&) = delete;

    void setAt(Date date) override;

private:
    static gboolean readable(gint descriptor, GIOCondition condition, gpointer self);

    std::function<void()> wentOff_;
    int descriptor_;
    guint source_;
};

}  // namespace kelda
