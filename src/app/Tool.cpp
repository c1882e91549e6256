#include "app/Tool.hpp"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/InspectCommand.hpp"
#include "app/TimelineCommand.hpp"
#include "host/Clock.hpp"

namespace kelda {

namespace {

const CLI::Validator finiteNumber(
    [](const std::string& text) -> std::string {
        double value = 0;
        if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value)) return "not a finite number: " + text;
        return {};
    },
    "SECONDS", "finite");

}  // namespace

int runTool(int argc, const char* const argv[], std::ostream& out, std::ostream& err) {
    CLI::App app{"Draws and inspects the KELDA glance widgets.", "kelda-widgets"};
    app.require_subcommand(1);

    std::optional<std::string> container;
    std::optional<double> now;
    app.add_option("--container", container, "Shared container folder (overrides KELDA_CONTAINER)")
        ->type_name("DIR");
    app.add_option("--now", now, "Fix the clock at this many seconds since 1970")
        ->type_name("EPOCH-SECONDS")
        ->check(finiteNumber);

    std::optional<std::string> inspectFile;
    CLI::App* inspect = app.add_subcommand("inspect", "Decode a snapshot file and print it as JSON");
    inspect->add_option("FILE", inspectFile, "Snapshot file (default: the container's glance.json)");

    bool preview = false;
    bool placeholder = false;
    CLI::App* timeline = app.add_subcommand("timeline", "Ask the provider as the host would and print the result");
    CLI::Option* previewFlag = timeline->add_flag("--preview", preview, "The gallery entry");
    timeline->add_flag("--placeholder", placeholder, "The placeholder entry")->excludes(previewFlag);

    for (CLI::App* command : {inspect, timeline}) command->fallthrough();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();  // The help of the subcommand asked about, if any.
        return 0;
    } catch (const CLI::ParseError& error) {
        err << "kelda-widgets: " << error.what() << " (see --help)\n";
        return 2;
    }

    // The store finds its container through the environment, as the host would configure it.
    if (container) ::setenv("KELDA_CONTAINER", container->c_str(), 1);
    const FixedClock fixedClock(Date{now.value_or(0)});
    const Clock& clock = now ? static_cast<const Clock&>(fixedClock) : systemClock();

    if (inspect->parsed()) {
        return inspectCommand(inspectFile ? std::optional<std::filesystem::path>(*inspectFile) : std::nullopt, out, err);
    }
    const TimelineRequest request =
        preview ? TimelineRequest::preview : (placeholder ? TimelineRequest::placeholder : TimelineRequest::timeline);
    return timelineCommand(request, clock, out);
}

}  // namespace kelda
