#include "app/Tool.hpp"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/Command.hpp"
#include "app/CommandOptions.hpp"
#include "app/DesktopHostCommands.hpp"
#include "app/InspectCommand.hpp"
#include "app/RenderCommands.hpp"
#include "app/TimelineCommand.hpp"
#include "app/WidgetCommands.hpp"
#include "kelda/BuildSettings.hpp"
#include "platform/Localization.hpp"
#include "render/PinnedFonts.hpp"

namespace kelda {

namespace {

// Past 2^53 seconds a date no longer tells whole seconds apart, and "900 seconds later" comes out wrong.
constexpr double latestWholeSecond = 9007199254740992.0;

const CLI::Validator epochSeconds(
    [](const std::string& text) -> std::string {
        const auto value = parseNumber<double>(text);
        if (!value || !(std::abs(*value) <= latestWholeSecond)) {
            return "expected seconds since 1970, a number between -2^53 and 2^53: " + text;
        }
        return {};
    },
    "SECONDS", "seconds");

/// Every command, in the order `--help` lists them.
std::vector<std::unique_ptr<Command>> toolCommands() {
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<WidgetsCommand>());
    commands.push_back(std::make_unique<InspectCommand>());
    commands.push_back(std::make_unique<TimelineCommand>());
    commands.push_back(std::make_unique<TreeCommand>());
    commands.push_back(std::make_unique<RenderCommand>());
    commands.push_back(std::make_unique<GalleryCommand>());
    commands.push_back(std::make_unique<ClickCommand>());
    commands.push_back(std::make_unique<DesktopHostCommand>());
    commands.push_back(std::make_unique<ReloadCommand>());
    commands.push_back(std::make_unique<EditCommand>());
    commands.push_back(std::make_unique<FocusCommand>());
    return commands;
}

/// The options that come before the command, for every command alike.
struct GlobalOptions {
    std::optional<std::string> container;
    std::optional<double> now;

    void addTo(CLI::App& app) {
        app.add_option("--container", container, "Shared container folder (overrides KELDA_CONTAINER)")
            ->type_name("DIR");
        app.add_option("--now", now, "Fix the clock at this many seconds since 1970")
            ->type_name("EPOCH-SECONDS")
            ->check(epochSeconds);
        app.set_version_flag("--version", "kelda-widgets " + std::string(projectVersion), "Print the version and exit");
    }
};

}  // namespace

int runTool(int argc, const char* const argv[], const std::vector<GlanceConfiguration>& widgets,
            const DesktopHostRunner& runHost, std::ostream& out, std::ostream& err) {
    CLI::App app{"Draws and inspects the KELDA glance widgets.", "kelda-widgets"};
    // At most one command; that there is one is checked after parsing, so an unknown word is named
    // as unexpected rather than reported as a missing command.
    app.require_subcommand(0, 1);
    GlobalOptions global;
    global.addTo(app);

    const std::vector<std::unique_ptr<Command>> commands = toolCommands();
    std::vector<CLI::App*> lines;
    for (const std::unique_ptr<Command>& command : commands) {
        CLI::App* line = app.add_subcommand(command->name(), command->summary());
        command->addOptions(*line);
        line->fallthrough();
        lines.push_back(line);
    }
    /// The command the command line picked, once parsed as far as it goes.
    const auto chosen = [&]() -> Command* {
        for (std::size_t index = 0; index < commands.size(); ++index) {
            if (lines[index]->parsed()) return commands[index].get();
        }
        return nullptr;
    };

    const ToolRun tool{widgets, argv, runHost, out, err};
    try {
        app.parse(argc, argv);
        if (app.get_subcommands().empty()) throw CLI::RequiredError("A subcommand");
    } catch (const CLI::CallForVersion& version) {
        out << version.what() << "\n";
        return 0;
    } catch (const CLI::CallForHelp&) {
        if (Command* command = chosen()) {
            if (const std::optional<int> answered = command->help(tool)) return *answered;
        }
        out << app.help();  // The help of the subcommand asked about, if any.
        return 0;
    } catch (const CLI::ParseError& error) {
        err << "kelda-widgets: " << error.what() << " (see --help)\n";
        return 2;
    }
    Command& command = *chosen();

    // The program draws nothing but widgets, so it never needs the machine's own font configuration.
    if (command.setsText(tool)) pinFontsForTheWholeProcess();

    try {
        // The store finds its container through the environment, as the host would configure it.
        if (global.container) ::setenv("KELDA_CONTAINER", global.container->c_str(), 1);
        const FixedClock fixedClock(Date{global.now.value_or(0)});
        const Clock& clock = global.now ? static_cast<const Clock&>(fixedClock) : systemClock();
        return command.run(tool, clock);
    } catch (const std::exception& error) {
        // A file that cannot be written, or a folder that cannot be made: one line, nothing half-written.
        err << "kelda-widgets: " << error.what() << "\n";
        return 1;
    }
}

int toolMain(int argc, const char* const argv[], const DesktopHostRunner& runHost) {
    adoptUserLanguage();
    int exitCode = 0;
    // The program stands in for the widget host: the extension's entry point hands it the bundle.
    const WidgetHost<GlanceProvider> host = [&](const std::vector<GlanceConfiguration>& widgets) {
        exitCode = runTool(argc, argv, widgets, runHost, std::cout, std::cerr);
    };
    widgetBundleMain<KELDAWidgets>(host);
    return exitCode;
}

}  // namespace kelda
