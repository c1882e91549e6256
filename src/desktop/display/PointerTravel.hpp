#pragma once

#include <gdk/gdk.h>

#include <cstdint>
#include <deque>
#include <optional>

#include "render/Geometry.hpp"

struct zwp_relative_pointer_manager_v1;
struct zwp_relative_pointer_v1;

namespace kelda {

/// How far the pointer has travelled on a Wayland display, summed from the relative motions the
/// compositor reports. Unlike the pointer's place on a surface, these do not depend on where a
/// moving surface stands, which compositors count from differently: sway from where the surface
/// stood when the button went down, KWin from where it has put the surface by then, a step or two
/// behind the client.
class PointerTravel {
public:
    explicit PointerTravel(GdkDisplay* display);
    ~PointerTravel();
    PointerTravel(const PointerTravel&) = delete;
    PointerTravel& operator=(const PointerTravel&) = delete;

    /// The pointer's travel as of the pointer event at `time`, in the events' milliseconds,
    /// counted from a start of its own: only the difference between two travels means anything.
    /// Nothing where the compositor reports no relative motion.
    std::optional<Point> travelAt(std::uint32_t time);

private:
    /// Makes the relative pointer of the seat's pointer, where there is one; whether it is made.
    bool follow();

    /// The travel once a relative motion reported at `time` was made.
    struct Step {
        std::uint32_t time;
        Point travel;
    };

    static void moved(void* self, zwp_relative_pointer_v1*, std::uint32_t microsecondsHigh,
                      std::uint32_t microsecondsLow, std::int32_t dx, std::int32_t dy, std::int32_t, std::int32_t);

    GdkDisplay* display_;
    zwp_relative_pointer_manager_v1* manager_ = nullptr;
    /// Made for the seat's pointer when first asked, once the seat has one.
    zwp_relative_pointer_v1* pointer_ = nullptr;
    /// The travel before the first step kept.
    Point start_{};
    /// The last steps, a press's worth and more, oldest first.
    std::deque<Step> steps_;
};

}  // namespace kelda
