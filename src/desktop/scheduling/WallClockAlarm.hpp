#pragma once

#include <glib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "platform/Date.hpp"
#include "utility/glib/GlibHandles.hpp"

namespace kelda {

/// A one-shot alarm at an instant of the wall clock. It also goes off when the wall clock is set,
/// so that whoever set it can judge the time afresh.
class WallClockAlarm {
public:
    virtual ~WallClockAlarm() = default;

    /// Goes off at `date`, at once when that has passed; replaces any earlier setting.
    virtual void setAt(Date date) = 0;
};

/// The alarms of the running desktop, however many, kept by one absolute `CLOCK_REALTIME` timer
/// set to the earliest of them: it keeps to the wall clock across suspend and tells when the clock
/// is set, watched by GLib's main loop. One timer for all, so that widgets cost no file descriptor.
class AlarmClock {
    /// Seconds since 1970 and the nanoseconds past them: a count of nanoseconds alone runs out in
    /// 2262, and a clock can be set past that.
    using Instant = std::pair<std::int64_t, long>;
    /// An instant and the order of setting: the earliest first, and of equal instants the one set first.
    using Setting = std::pair<Instant, std::uint64_t>;

public:
    /// Throws std::system_error when the kernel gives no timer.
    AlarmClock();
    ~AlarmClock();
    AlarmClock(const AlarmClock&) = delete;
    AlarmClock& operator=(const AlarmClock&) = delete;

    /// One alarm of the clock, which must outlive it.
    class Alarm final : public WallClockAlarm {
    public:
        /// `wentOff` runs on the main loop's thread each time the alarm goes off or the clock is set.
        Alarm(AlarmClock& clock, std::function<void()> wentOff);
        ~Alarm() override;
        Alarm(const Alarm&) = delete;
        Alarm& operator=(const Alarm&) = delete;

        void setAt(Date date) override;

    private:
        friend class AlarmClock;
        AlarmClock* clock_;
        std::function<void()> wentOff_;
        /// Where it stands among the clock's settings, while it is set.
        std::optional<Setting> setting_;
    };

private:
    void set(Alarm& alarm, Date date);
    void unset(Alarm& alarm);
    /// Sets the timer to the earliest setting, unless it is set there already.
    void arm();
    /// Sets off every alarm whose time has come, or every one when the clock was set.
    void goOff(bool clockWasSet);
    static gboolean readable(gint descriptor, GIOCondition condition, gpointer self);

    int descriptor_;
    SourceId source_;
    std::map<Setting, Alarm*> settings_;
    std::uint64_t nextOrder_ = 0;
    std::optional<Instant> armedAt_;
};

}  // namespace kelda
