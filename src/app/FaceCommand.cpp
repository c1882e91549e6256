#include "app/FaceCommand.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "desktop/placement/Placement.hpp"

namespace kelda {

void FaceCommand::addOptions(CLI::App& command) {
    command.add_option("WIDGET", widget_, widgetArgumentHelp)->required();
    command.add_option("--family", family_, "small (default) or medium")->check(CLI::IsMember({"small", "medium"}));
    command.add_option("--scheme", scheme_, "light (default) or dark")->check(CLI::IsMember({"light", "dark"}));
    request_.addTo(command);
}

int FaceCommand::run(const ToolRun& tool, const Clock& clock) {
    const GlanceConfiguration* widget = findWidget(tool.widgets, widget_);
    if (!widget) {
        tool.err << "kelda-widgets: " << noWidgetNamed(widget_, tool.widgets) << "\n";
        return 2;
    }
    const Environment environment{family_ == "medium" ? WidgetFamily::systemMedium : WidgetFamily::systemSmall,
                                  scheme_ == "dark" ? ColorScheme::dark : ColorScheme::light};
    if (std::ranges::find(widget->supportedFamilies, environment.family) == widget->supportedFamilies.end()) {
        tool.err << "kelda-widgets: " << widget->kind << " is not offered in the " << family_ << " family\n";
        return 2;
    }
    return runFace(ChosenFace{*widget, environment, request_.request()}, tool, clock);
}

}  // namespace kelda
