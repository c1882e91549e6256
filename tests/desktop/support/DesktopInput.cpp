#include "desktop/support/DesktopInput.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace kelda::testing {

using namespace std::chrono_literals;

std::string readText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeText(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void xdotool(HostSession& session, const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"/usr/bin/xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const char* path = std::getenv("PATH");
    const Completion done = runToCompletion(
        {command, {{"DISPLAY", session.display().name()}, {"PATH", path ? path : "/usr/bin:/bin"}}}, 20s);
    ASSERT_EQ(done.status, ExitStatus::exited(0)) << "xdotool: " << done.err;
}

void drag(HostSession& session, int x, int y, int dx, int dy) {
    const auto pixel = [](int value) { return std::to_string(value); };
    std::vector<std::string> arguments = {"mousemove", "--sync", pixel(x), pixel(y), "mousedown", "1"};
    for (int step = 1; step <= 4; ++step) {
        for (const auto& argument : {std::string("mousemove"), std::string("--sync"), pixel(x + dx * step / 4),
                                     pixel(y + dy * step / 4)}) {
            arguments.push_back(argument);
        }
    }
    arguments.insert(arguments.end(), {"mouseup", "1"});
    xdotool(session, arguments);
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

}  // namespace kelda::testing
