#include "app/WidgetCommands.hpp"

#include <nlohmann/json.hpp>

#include "platform/Localization.hpp"
#include "platform/ViewJson.hpp"

namespace kelda {

int WidgetsCommand::run(const ToolRun& tool, const Clock&) {
    auto list = nlohmann::ordered_json::array();
    for (const GlanceConfiguration& widget : tool.widgets) {
        auto families = nlohmann::ordered_json::array();
        for (WidgetFamily family : widget.supportedFamilies) families.push_back(familyName(family));
        list.push_back({{"kind", widget.kind},
                        {"display_name", localizedString(widget.displayName)},
                        {"description", localizedString(widget.description)},
                        {"families", std::move(families)}});
    }
    tool.out << list.dump(2) << "\n";
    return 0;
}

int TreeCommand::runFace(const ChosenFace& face, const ToolRun& tool, const Clock& clock) {
    const GlanceEntry entry = requestEntry(GlanceProvider(clock), face.request);
    tool.out << viewJson(face.widget.content(entry, face.environment)).dump(2) << "\n";
    return 0;
}

}  // namespace kelda
