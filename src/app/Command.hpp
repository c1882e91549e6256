#pragma once

#include <optional>
#include <ostream>
#include <vector>

#include "app/Tool.hpp"
#include "platform/Clock.hpp"
#include "widgets/KELDAWidgets.hpp"

namespace CLI {
class App;
}

namespace kelda {

/// What every command of the tool runs with: the bundle, the program's command line, the desktop
/// host where the program links one, and the streams for data and for diagnostics.
struct ToolRun {
    const std::vector<GlanceConfiguration>& widgets;
    const char* const* argv;
    const DesktopHostRunner& runHost;
    std::ostream& out;
    std::ostream& err;
};

/// One command of the tool: the word that picks it and what `--help` says it does, the arguments
/// and options it owns, bound to its own fields, and its run step, which returns the exit status
/// (0 done, 1 absent or rejected, 2 bad usage).
class Command {
public:
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    /// The word that picks the command, and what `--help` says it does.
    const char* name() const { return name_; }
    const char* summary() const { return summary_; }

    /// Adds the command's arguments and options to its part of the command line.
    virtual void addOptions(CLI::App&) {}
    /// Runs the command once the command line is parsed, on the clock its global options chose.
    virtual int run(const ToolRun& tool, const Clock& clock) = 0;
    /// The exit status of a `--help` the command answers itself; nothing where the command line's
    /// own help is the answer.
    virtual std::optional<int> help(const ToolRun&) { return std::nullopt; }
    /// Whether the run sets text in this process, which then draws with the widgets' pinned fonts.
    virtual bool setsText(const ToolRun&) const { return true; }

protected:
    Command(const char* name, const char* summary) : name_(name), summary_(summary) {}

private:
    const char* name_;
    const char* summary_;
};

}  // namespace kelda
