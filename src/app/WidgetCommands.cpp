#include "app/WidgetCommands.hpp"

#include <nlohmann/json.hpp>

#include "platform/Localization.hpp"
#include "platform/ViewJson.hpp"

namespace kelda {

int widgetsCommand(const std::vector<GlanceConfiguration>& widgets, std::ostream& out) {
    auto list = nlohmann::ordered_json::array();
    for (const GlanceConfiguration& widget : widgets) {
        auto families = nlohmann::ordered_json::array();
        for (WidgetFamily family : widget.supportedFamilies) families.push_back(familyName(family));
        list.push_back({{"kind", widget.kind},
                        {"display_name", localizedString(widget.displayName)},
                        {"description", localizedString(widget.description)},
                        {"families", std::move(families)}});
    }
    out << list.dump(2) << "\n";
    return 0;
}

int treeCommand(const GlanceConfiguration& widget, const Environment& environment, TimelineRequest request,
                const Clock& clock, std::ostream& out) {
    const GlanceEntry entry = requestEntry(GlanceProvider(clock), request);
    out << viewJson(widget.content(entry, environment)).dump(2) << "\n";
    return 0;
}

}  // namespace kelda
