#pragma once

#include <cstdint>

struct wl_display;
struct wl_registry;

namespace kelda {

/// What hears of one of the compositor's globals: its name, interface and version.
using GlobalAnnounced = void (*)(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                                 std::uint32_t version);

/// Has the compositor `display` is connected to announce its globals to `announced` with `data`,
/// asked on a queue of the question's own, so that the toolkit's events on a shared connection
/// wait for the answer; whether it answered. The queue is gone once this returns: an object bound
/// on the way and kept goes to the connection's own queue first.
bool announceGlobals(wl_display* display, GlobalAnnounced announced, void* data);

}  // namespace kelda
