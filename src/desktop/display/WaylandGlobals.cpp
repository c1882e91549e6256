/*
 * Lists a compositor's globals through one blocking roundtrip on a temporary event queue.
 */
#include "desktop/display/WaylandGlobals.hpp"

#include <wayland-client.h>

namespace kelda {

namespace {

void ignoreRemoval(void*, wl_registry*, std::uint32_t) {}

}  // namespace

bool announceGlobals(wl_display* display, GlobalAnnounced announced, void* data) {
    wl_event_queue* queue = wl_display_create_queue(display);
    // The registry inherits the wrapper's queue; set on `display` itself, the queue would also
    // catch objects made from it elsewhere.
    auto* asking = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(asking), queue);
    // Heard only until the registry goes, below.
    const wl_registry_listener listener{announced, &ignoreRemoval};
    wl_registry* registry = wl_display_get_registry(asking);
    wl_registry_add_listener(registry, &listener, data);
    // The globals are announced before the roundtrip's own reply, so `announced` has heard them by
    // then.
    const bool answered = wl_display_roundtrip_queue(display, queue) >= 0;
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(asking);
    wl_event_queue_destroy(queue);
    return answered;
}

}  // namespace kelda
