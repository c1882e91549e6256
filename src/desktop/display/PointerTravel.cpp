#include "desktop/display/PointerTravel.hpp"

#include <gdk/gdkwayland.h>
#include <relative-pointer-unstable-v1-client-protocol.h>

#include <cstring>

#include "desktop/display/WaylandGlobals.hpp"

namespace kelda {

namespace {

// Steps kept: a drag's motions come at most a few hundred a second, and a step is looked up for
// the event just delivered, a frame or two behind.
constexpr std::size_t keptSteps = 1024;

void noteGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, zwp_relative_pointer_manager_v1_interface.name) == 0) {
        auto* manager = static_cast<zwp_relative_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_relative_pointer_manager_v1_interface, 1));
        // The motions come with the toolkit's events, as they happen.
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(manager), nullptr);
        *static_cast<zwp_relative_pointer_manager_v1**>(data) = manager;
    }
}

/// Whether `time` comes no later than `than`, on a clock of milliseconds that wraps.
bool noLater(std::uint32_t time, std::uint32_t than) { return static_cast<std::int32_t>(time - than) <= 0; }

}  // namespace

PointerTravel::PointerTravel(GdkDisplay* display) : display_(display) {
    if (!GDK_IS_WAYLAND_DISPLAY(display)) return;
    announceGlobals(gdk_wayland_display_get_wl_display(display), &noteGlobal, &manager_);
    // Followed from the start where the seat has its pointer already, so that no motion of a first
    // drag goes uncounted.
    follow();
}

bool PointerTravel::follow() {
    if (pointer_) return true;
    if (!manager_) return false;
    GdkDevice* device = gdk_seat_get_pointer(gdk_display_get_default_seat(display_));
    wl_pointer* seatPointer = device ? gdk_wayland_device_get_wl_pointer(device) : nullptr;
    if (!seatPointer) return false;
    pointer_ = zwp_relative_pointer_manager_v1_get_relative_pointer(manager_, seatPointer);
    static const zwp_relative_pointer_v1_listener listener{&PointerTravel::moved};
    zwp_relative_pointer_v1_add_listener(pointer_, &listener, this);
    return true;
}

PointerTravel::~PointerTravel() {
    if (pointer_) zwp_relative_pointer_v1_destroy(pointer_);
    if (manager_) zwp_relative_pointer_manager_v1_destroy(manager_);
}

std::optional<Point> PointerTravel::travelAt(std::uint32_t time) {
    if (!follow()) return std::nullopt;
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
        if (noLater(step->time, time)) return step->travel;
    }
    return start_;
}

void PointerTravel::moved(void* self, zwp_relative_pointer_v1*, std::uint32_t microsecondsHigh,
                          std::uint32_t microsecondsLow, std::int32_t dx, std::int32_t dy, std::int32_t,
                          std::int32_t) {
    auto* travel = static_cast<PointerTravel*>(self);
    const std::uint64_t microseconds = (std::uint64_t{microsecondsHigh} << 32) | microsecondsLow;
    // The accelerated motion, by which the compositor moves the pointer.
    const Point last = travel->steps_.empty() ? travel->start_ : travel->steps_.back().travel;
    travel->steps_.push_back(Step{static_cast<std::uint32_t>(microseconds / 1000),
                                  Point{last.x + wl_fixed_to_double(dx), last.y + wl_fixed_to_double(dy)}});
    if (travel->steps_.size() > keptSteps) {
        travel->start_ = travel->steps_.front().travel;
        travel->steps_.pop_front();
    }
}

}  // namespace kelda
