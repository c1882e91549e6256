// Moves and presses the pointer of a KWin session through KWin's fake input Wayland protocol, the
// way in for input that KWin's virtual backend offers (KWin lends it only to the programs its
// desktop entries name, unless started with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1):
//
//   kelda-kwin-pointer
//
// Each line on standard input is one action: "move X Y" to a place on the screen, as a tablet
// moves; "path STEPS DX DY", a move by DX, DY in STEPS relative motions, as a mouse moves, sent at
// once, so that KWin takes them well within a millisecond of each other; "press" or "release" for
// the primary button. Standard output says "ready" once KWin takes input from it, and "done" once KWin has
// had each action.
#include <fake-input-client-protocol.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

/// The primary button, as the kernel's input events name it.
constexpr std::uint32_t leftButton = 0x110;

void noteGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 3) {
        *static_cast<org_kde_kwin_fake_input**>(data) =
            static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 3));
    }
}

void noteGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

int failed(const char* what) {
    std::fprintf(stderr, "kelda-kwin-pointer: %s\n", what);
    return 1;
}

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return failed("cannot connect to the Wayland display");
    org_kde_kwin_fake_input* input = nullptr;
    static const wl_registry_listener listener{&noteGlobal, &noteGlobalRemoved};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &input);
    wl_display_roundtrip(display);
    if (!input) return failed("KWin offers no fake input here");
    org_kde_kwin_fake_input_authenticate(input, "kelda-kwin-pointer", "the desktop host's tests");
    if (wl_display_roundtrip(display) < 0) return failed("KWin refused fake input");
    std::cout << "ready" << std::endl;

    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        int steps = 0;
        double dx = 0;
        double dy = 0;
        double x = 0;
        double y = 0;
        if (verb == "move" && words >> x >> y) {
            org_kde_kwin_fake_input_pointer_motion_absolute(input, wl_fixed_from_double(x), wl_fixed_from_double(y));
        } else if (verb == "path" && words >> steps >> dx >> dy && steps > 0) {
            // Whole points each, the last step taking what the others leave.
            for (int step = 1; step <= steps; ++step) {
                const int stepX = static_cast<int>(dx * step / steps) - static_cast<int>(dx * (step - 1) / steps);
                const int stepY = static_cast<int>(dy * step / steps) - static_cast<int>(dy * (step - 1) / steps);
                org_kde_kwin_fake_input_pointer_motion(input, wl_fixed_from_int(stepX), wl_fixed_from_int(stepY));
            }
        } else if (verb == "press" || verb == "release") {
            org_kde_kwin_fake_input_button(input, leftButton, verb == "press" ? 1 : 0);
        } else {
            return failed(("no such action: " + line).c_str());
        }
        if (wl_display_roundtrip(display) < 0) return failed("lost KWin");
        std::cout << "done" << std::endl;
    }
    org_kde_kwin_fake_input_destroy(input);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
