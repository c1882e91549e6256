#include "app/DesktopHostCommands.hpp"

#include <CLI/CLI.hpp>

#include "app/Autostart.hpp"
#include "app/CommandOptions.hpp"
#include "app/HostProgram.hpp"
#include "desktop/placement/Placement.hpp"
#include "desktop/session/HostBus.hpp"

namespace kelda {

namespace {

/// The exit status of a request to the running host: 0 when it took it, else 1 with its one line.
int requestStatus(const std::optional<std::string>& fault, std::ostream& err) {
    if (!fault) return 0;
    err << "kelda-widgets: " << *fault << "\n";
    return 1;
}

}  // namespace

void DesktopHostCommand::addOptions(CLI::App& command) {
    command.add_option("--config", options_.config, "The placement file (default: ~/.config/kelda-widgets/host.ini)")
        ->type_name("FILE")
        ->check(nonEmptyPath())
        ->check(CLI::ExistingFile);
    command.add_option("--scheme", scheme_, "auto (the desktop's), light or dark; overrides host.ini")
        ->check(CLI::IsMember({"auto", "light", "dark"}));
    command.add_flag("--verbose", options_.verbose, "Print one line per load and per drawn frame, with a monotonic time");
    command
        .add_option("--autostart", autostart_, "on: start the widgets at every login; off: no longer. Starts nothing now")
        ->check(CLI::IsMember({"on", "off"}))
        ->excludes("--config")
        ->excludes("--scheme")
        ->excludes("--verbose");
}

std::optional<int> DesktopHostCommand::help(const ToolRun& tool) {
    if (tool.runHost) return std::nullopt;
    return handOverToHostProgram(tool.argv, tool.err);
}

bool DesktopHostCommand::setsText(const ToolRun& tool) const {
    // A host handed over to its own program sets no text in this one.
    return !autostart_.empty() || tool.runHost;
}

int DesktopHostCommand::run(const ToolRun& tool, const Clock& clock) {
    if (!autostart_.empty()) return setAutostart(autostart_ == "on", tool.out, tool.err);
    if (!tool.runHost) return handOverToHostProgram(tool.argv, tool.err);
    if (!scheme_.empty()) {
        options_.scheme = scheme_ == "dark"    ? SchemeSetting::dark
                          : scheme_ == "light" ? SchemeSetting::light
                                               : SchemeSetting::automatic;
    }
    return tool.runHost(tool.widgets, options_, clock, tool.err);
}

void KindRequestCommand::addOptions(CLI::App& command) {
    command.add_option("WIDGET", widget_, widgetArgumentHelp);
}

int KindRequestCommand::run(const ToolRun& tool, const Clock&) {
    const GlanceConfiguration* widget = widget_ ? findWidget(tool.widgets, *widget_) : nullptr;
    if (widget_ && !widget) {
        tool.err << "kelda-widgets: " << noWidgetNamed(*widget_, tool.widgets) << "\n";
        return 2;
    }
    return requestStatus(request_(widget ? std::optional(widget->kind) : std::nullopt), tool.err);
}

ReloadCommand::ReloadCommand()
    : KindRequestCommand("reload", "Ask the running host to reload every timeline, or one widget's", requestReload) {}

FocusCommand::FocusCommand()
    : KindRequestCommand(
          "focus", "Give the keyboard to a widget on the desktop, opening nothing: the next one on each call",
          requestFocus) {}

int EditCommand::run(const ToolRun& tool, const Clock&) { return requestStatus(requestGallery(), tool.err); }

}  // namespace kelda
