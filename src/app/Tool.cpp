#include "app/Tool.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "app/Autostart.hpp"
#include "app/HostProgram.hpp"
#include "app/InspectCommand.hpp"
#include "app/RenderCommands.hpp"
#include "app/TimelineCommand.hpp"
#include "app/WidgetCommands.hpp"
#include "desktop/placement/Placement.hpp"
#include "desktop/session/HostBus.hpp"
#include "kelda/BuildSettings.hpp"
#include "platform/Clock.hpp"
#include "platform/Localization.hpp"
#include "render/PinnedFonts.hpp"
#include "render/WidgetTile.hpp"

namespace kelda {

namespace {

/// The whole of `text` as a number in plain decimal notation, or nothing when any of it is not.
template <class Number>
std::optional<Number> parseNumber(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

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

const CLI::Validator pixelsPerPoint(
    [](const std::string& text) -> std::string {
        const auto value = parseNumber<int>(text);
        return value && *value >= 1 && *value <= 16 ? std::string() : "expected a whole number from 1 to 16: " + text;
    },
    "INT in [1 - 16]", "scale");

const CLI::Validator nonEmptyPath(
    [](const std::string& text) -> std::string { return text.empty() ? "expected a path, not an empty one" : std::string(); },
    "", "path");

/// "X,Y" in points, or nothing when it is not two finite numbers.
std::optional<Point> parsePoint(std::string_view text) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto x = parseNumber<double>(text.substr(0, comma));
    const auto y = parseNumber<double>(text.substr(comma + 1));
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) return std::nullopt;
    return Point{*x, *y};
}

const CLI::Validator pointInPoints(
    [](const std::string& text) -> std::string {
        return parsePoint(text) ? std::string() : "expected X,Y in points, such as 40,120: " + text;
    },
    "X,Y", "point");

/// The `--preview | --placeholder` pair that picks a provider request; the timeline when neither is given.
struct RequestFlags {
    bool preview = false;
    bool placeholder = false;

    void addTo(CLI::App& command) {
        CLI::Option* previewFlag = command.add_flag("--preview", preview, "The gallery entry");
        command.add_flag("--placeholder", placeholder, "The placeholder entry")->excludes(previewFlag);
    }

    TimelineRequest request() const {
        if (preview) return TimelineRequest::preview;
        return placeholder ? TimelineRequest::placeholder : TimelineRequest::timeline;
    }
};

/// The face options: which widget, in which family and scheme, for which request.
struct FaceOptions {
    std::string widget;
    std::string family = "small";
    std::string scheme = "light";
    RequestFlags request;

    void addTo(CLI::App& command) {
        command.add_option("WIDGET", widget, "A kind suffix (needs-ok, numbers, todos, next-up, ask) or a full kind")
            ->required();
        command.add_option("--family", family, "small (default) or medium")->check(CLI::IsMember({"small", "medium"}));
        command.add_option("--scheme", scheme, "light (default) or dark")->check(CLI::IsMember({"light", "dark"}));
        request.addTo(command);
    }

    Environment environment() const {
        return Environment{family == "medium" ? WidgetFamily::systemMedium : WidgetFamily::systemSmall,
                           scheme == "dark" ? ColorScheme::dark : ColorScheme::light};
    }
};

}  // namespace

int runTool(int argc, const char* const argv[], const std::vector<GlanceConfiguration>& widgets,
            const DesktopHostRunner& runHost, std::ostream& out, std::ostream& err) {
    CLI::App app{"Draws and inspects the KELDA glance widgets.", "kelda-widgets"};
    // At most one command; that there is one is checked after parsing, so an unknown word is named
    // as unexpected rather than reported as a missing command.
    app.require_subcommand(0, 1);

    std::optional<std::string> container;
    std::optional<double> now;
    app.add_option("--container", container, "Shared container folder (overrides KELDA_CONTAINER)")
        ->type_name("DIR");
    app.add_option("--now", now, "Fix the clock at this many seconds since 1970")
        ->type_name("EPOCH-SECONDS")
        ->check(epochSeconds);
    app.set_version_flag("--version", "kelda-widgets " + std::string(projectVersion), "Print the version and exit");

    CLI::App* list = app.add_subcommand("widgets", "List the bundle's widgets as JSON");

    std::optional<std::string> inspectFile;
    CLI::App* inspect = app.add_subcommand("inspect", "Decode a snapshot file and print it as JSON");
    CLI::Option* inspectFileOption =
        inspect->add_option("FILE", inspectFile, "Snapshot file (default: the container's glance.json)");
    bool inspectSample = false;
    inspect->add_flag("--sample", inspectSample, "Print the built-in sample day instead, as a glance.json would hold it")
        ->excludes(inspectFileOption);

    RequestFlags timelineFlags;
    CLI::App* timeline = app.add_subcommand("timeline", "Ask the provider as the host would and print the result");
    timelineFlags.addTo(*timeline);

    FaceOptions face;
    CLI::App* tree = app.add_subcommand("tree", "Print a widget's face as a JSON view tree");
    face.addTo(*tree);

    FaceOptions renderFace;
    int scale = 2;
    std::string output;
    CLI::App* render = app.add_subcommand("render", "Draw a widget's face into a PNG file");
    renderFace.addTo(*render);
    render->add_option("--scale", scale, "Pixels per point, 1 to 16 (default 2)")->check(pixelsPerPoint);
    render->add_option("-o,--output", output, "The PNG file to write")
        ->required()
        ->type_name("FILE.png")
        ->check(nonEmptyPath);

    std::string galleryFolder = "gallery";
    CLI::App* gallery = app.add_subcommand("gallery", "Draw every widget in every family and scheme from the gallery entry");
    gallery->add_option("-o,--output", galleryFolder, "The folder to draw into (default: gallery)")
        ->type_name("DIR")
        ->check(nonEmptyPath);

    FaceOptions clickFace;
    std::string at;
    CLI::App* click = app.add_subcommand("click", "Print the URL a click on a widget opens");
    clickFace.addTo(*click);
    click->add_option("--at", at, "Where to click, in points from the tile's top-left corner")
        ->required()
        ->check(pointInPoints);

    HostOptions hostOptions;
    std::string hostScheme;
    CLI::App* host = app.add_subcommand("host", "Put the widgets on the desktop and keep them current until ended");
    host->add_option("--config", hostOptions.config, "The placement file (default: ~/.config/kelda-widgets/host.ini)")
        ->type_name("FILE")
        ->check(nonEmptyPath)
        ->check(CLI::ExistingFile);
    host->add_option("--scheme", hostScheme, "auto (the desktop's), light or dark; overrides host.ini")
        ->check(CLI::IsMember({"auto", "light", "dark"}));
    host->add_flag("--verbose", hostOptions.verbose, "Print one line per load and per drawn frame, with a monotonic time");
    std::string autostart;
    host->add_option("--autostart", autostart, "on: start the widgets at every login; off: no longer. Starts nothing now")
        ->check(CLI::IsMember({"on", "off"}))
        ->excludes("--config")
        ->excludes("--scheme")
        ->excludes("--verbose");

    std::optional<std::string> reloadWidget;
    CLI::App* reload = app.add_subcommand("reload", "Ask the running host to reload every timeline, or one widget's");
    reload->add_option("WIDGET", reloadWidget, "A kind suffix (needs-ok, numbers, todos, next-up, ask) or a full kind");

    CLI::App* edit = app.add_subcommand("edit", "Open the running host's gallery to add widgets and arrange them");

    std::optional<std::string> focusWidget;
    CLI::App* focus = app.add_subcommand(
        "focus", "Give the keyboard to a widget on the desktop, opening nothing: the next one on each call");
    focus->add_option("WIDGET", focusWidget, "A kind suffix (needs-ok, numbers, todos, next-up, ask) or a full kind");

    for (CLI::App* command : {list, inspect, timeline, tree, render, gallery, click, host, reload, edit, focus}) {
        command->fallthrough();
    }

    try {
        app.parse(argc, argv);
        if (app.get_subcommands().empty()) throw CLI::RequiredError("A subcommand");
    } catch (const CLI::CallForVersion& version) {
        out << version.what() << "\n";
        return 0;
    } catch (const CLI::CallForHelp&) {
        if (host->parsed() && !runHost) return handOverToHostProgram(argv, err);
        out << app.help();  // The help of the subcommand asked about, if any.
        return 0;
    } catch (const CLI::ParseError& error) {
        err << "kelda-widgets: " << error.what() << " (see --help)\n";
        return 2;
    }

    // The program draws nothing but widgets, so it never needs the machine's own font configuration;
    // a host handed over to its own program sets no text in this one.
    if (!host->parsed() || !autostart.empty() || runHost) pinFontsForTheWholeProcess();

    try {
        // The store finds its container through the environment, as the host would configure it.
        if (container) ::setenv("KELDA_CONTAINER", container->c_str(), 1);
        const FixedClock fixedClock(Date{now.value_or(0)});
        const Clock& clock = now ? static_cast<const Clock&>(fixedClock) : systemClock();

        if (list->parsed()) return widgetsCommand(widgets, out);
        if (inspect->parsed() && inspectSample) return sampleCommand(clock, out);
        if (inspect->parsed()) {
            return inspectCommand(inspectFile ? std::optional<std::filesystem::path>(*inspectFile) : std::nullopt, out, err);
        }
        if (timeline->parsed()) return timelineCommand(timelineFlags.request(), clock, out);

        if (gallery->parsed()) return galleryCommand(widgets, clock, galleryFolder, out);
        if (host->parsed()) {
            if (!autostart.empty()) return setAutostart(autostart == "on", out, err);
            if (!runHost) return handOverToHostProgram(argv, err);
            if (!hostScheme.empty()) {
                hostOptions.scheme = hostScheme == "dark"    ? SchemeSetting::dark
                                     : hostScheme == "light" ? SchemeSetting::light
                                                             : SchemeSetting::automatic;
            }
            return runHost(widgets, hostOptions, clock, err);
        }
        if (reload->parsed() || focus->parsed()) {
            const std::optional<std::string>& named = reload->parsed() ? reloadWidget : focusWidget;
            const GlanceConfiguration* widget = named ? findWidget(widgets, *named) : nullptr;
            if (named && !widget) {
                err << "kelda-widgets: " << noWidgetNamed(*named, widgets) << "\n";
                return 2;
            }
            const std::optional<std::string> kind = widget ? std::optional(widget->kind) : std::nullopt;
            if (const std::optional<std::string> fault = reload->parsed() ? requestReload(kind) : requestFocus(kind)) {
                err << "kelda-widgets: " << *fault << "\n";
                return 1;
            }
            return 0;
        }
        if (edit->parsed()) {
            if (const std::optional<std::string> fault = requestGallery()) {
                err << "kelda-widgets: " << *fault << "\n";
                return 1;
            }
            return 0;
        }

        const FaceOptions& chosen = tree->parsed() ? face : (render->parsed() ? renderFace : clickFace);
        const GlanceConfiguration* widget = findWidget(widgets, chosen.widget);
        if (!widget) {
            err << "kelda-widgets: " << noWidgetNamed(chosen.widget, widgets) << "\n";
            return 2;
        }
        const Environment environment = chosen.environment();
        if (std::find(widget->supportedFamilies.begin(), widget->supportedFamilies.end(), environment.family) ==
            widget->supportedFamilies.end()) {
            err << "kelda-widgets: " << widget->kind << " is not offered in the " << chosen.family << " family\n";
            return 2;
        }
        const TimelineRequest request = chosen.request.request();
        if (tree->parsed()) return treeCommand(*widget, environment, request, clock, out);
        if (render->parsed()) return renderCommand(*widget, environment, request, clock, scale, output, out);

        const Point point = *parsePoint(at);
        const Size tile = widgetTile(environment.family).size;
        if (point.x < 0 || point.y < 0 || point.x >= tile.width || point.y >= tile.height) {
            err << "kelda-widgets: --at " << at << " lies outside the " << tile.width << " x " << tile.height
                << " point tile\n";
            return 2;
        }
        return clickCommand(*widget, environment, request, clock, point, out, err);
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
