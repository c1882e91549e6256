#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "app/Tool.hpp"
#include "desktop/placement/HostOptions.hpp"
#include "platform/Clock.hpp"
#include "widgets/KELDAWidgets.hpp"

namespace kelda::testing {

/// What one run of the tool gave back: its exit code and what it wrote to stdout and stderr.
struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

/// Stands in for the desktop host, which never runs inside the tests: `host` reaches the command
/// line here only with its help, `--autostart` or a mistake.
inline int noDesktopHost(const std::vector<GlanceConfiguration>&, const HostOptions&, const Clock&, std::ostream& err) {
    err << "kelda-widgets: no desktop host inside the tests\n";
    return 1;
}

/// Runs the command line in-process on `arguments` (without the program name) with the bundle's
/// widgets, as the desktop host program does, so that `host --help` is answered here.
inline Outcome run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "kelda-widgets");
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    std::ostringstream out, err;
    const int exitCode =
        kelda::runTool(static_cast<int>(argv.size()), argv.data(), KELDAWidgets{}.body(), noDesktopHost, out, err);
    return {exitCode, out.str(), err.str()};
}

}  // namespace kelda::testing
