#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "app/Tool.hpp"
#include "widgets/KELDAWidgets.hpp"

namespace kelda::testing {

/// What one run of the tool gave back: its exit code and what it wrote to stdout and stderr.
struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

/// Runs the tool in-process on `arguments` (without the program name) with the bundle's widgets.
inline Outcome run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "kelda-widgets");
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    std::ostringstream out, err;
    const int exitCode = kelda::runTool(static_cast<int>(argv.size()), argv.data(), KELDAWidgets{}.body(), out, err);
    return {exitCode, out.str(), err.str()};
}

}  // namespace kelda::testing
