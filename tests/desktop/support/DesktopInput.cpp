#include "desktop/support/DesktopInput.hpp"

#include <cstdlib>
#include <stdexcept>

namespace kelda::testing {

std::string xdotool(const VirtualDisplay& display, const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"/usr/bin/xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const char* path = std::getenv("PATH");
    const Completion done =
        runToCompletion({command, {{"DISPLAY", display.name()}, {"PATH", path ? path : "/usr/bin:/bin"}}},
                        std::chrono::seconds(20));
    if (done.status != ExitStatus::exited(0)) throw std::runtime_error("xdotool failed: " + done.err);
    return done.out;
}

void clickAt(const VirtualDisplay& display, int x, int y, int button) {
    xdotool(display, {"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", std::to_string(button)});
}

void drag(const VirtualDisplay& display, int x, int y, int dx, int dy) {
    const auto pixel = [](int value) { return std::to_string(value); };
    std::vector<std::string> arguments = {"mousemove", "--sync", pixel(x), pixel(y), "mousedown", "1"};
    for (int step = 1; step <= 4; ++step) {
        arguments.insert(arguments.end(),
                         {"mousemove", "--sync", pixel(x + dx * step / 4), pixel(y + dy * step / 4)});
    }
    arguments.insert(arguments.end(), {"mouseup", "1"});
    xdotool(display, arguments);
}

void pressKeys(const VirtualDisplay& display, const std::vector<std::string>& keys, int delayMilliseconds) {
    std::vector<std::string> arguments = {"key", "--delay", std::to_string(delayMilliseconds)};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    xdotool(display, arguments);
}

}  // namespace kelda::testing
