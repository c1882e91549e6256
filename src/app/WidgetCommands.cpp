#include "app/WidgetCommands.hpp"

#include <nlohmann/json.hpp>

#include "host/Localization.hpp"
#include "host/ViewJson.hpp"

namespace kelda {

namespace {

/// The family's name on the command line.
std::string_view familyName(WidgetFamily family) {
    return family == WidgetFamily::systemSmall ? "small" : "medium";
}

}  // namespace

const GlanceConfiguration* findWidget(const std::vector<GlanceConfiguration>& widgets, std::string_view name) {
    for (const GlanceConfiguration& widget : widgets) {
        const std::string_view kind = widget.kind;
        const bool bySuffix = kind.size() > name.size() && kind.ends_with(name) && kind[kind.size() - name.size() - 1] == '.';
        if (kind == name || bySuffix) return &widget;
    }
    return nullptr;
}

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
