#include "widgets/KELDAWidgets.hpp"

#include <string>

#include "kelda/BuildSettings.hpp"
#include "platform/Localization.hpp"
#include "widgets/AskView.hpp"
#include "widgets/NeedsOkView.hpp"
#include "widgets/NextUpView.hpp"
#include "widgets/NumbersView.hpp"
#include "widgets/TodosView.hpp"

namespace kelda {

namespace {

/// The same steps for every widget: kind, a fresh provider and the face, then the gallery texts and sizes.
template <class Face>
GlanceConfiguration configuration(std::string_view kindSuffix, std::string displayName, std::string description,
                                  std::vector<WidgetFamily> families) {
    const GlanceConfiguration::Content content = [](const GlanceEntry& entry, const Environment& environment) {
        return Face{entry}.body(environment);
    };
    return GlanceConfiguration{.kind = std::string(hostBundleIdentifier) + std::string(kindSuffix),
                               .provider = GlanceProvider(),
                               .content = content}
        .configurationDisplayName(std::move(displayName))
        .withDescription(std::move(description))
        .withSupportedFamilies(std::move(families));
}

const std::vector<WidgetFamily> smallAndMedium = {WidgetFamily::systemSmall, WidgetFamily::systemMedium};

}  // namespace

GlanceConfiguration NeedsOkWidget::body() const {
    return configuration<NeedsOkView>(
        ".needs-ok", localizableKey("Needs your OK"),
        localizableKey("What your team is waiting on you to approve. Approve in the chat."), smallAndMedium);
}

GlanceConfiguration NumbersWidget::body() const {
    return configuration<NumbersView>(
        ".numbers", localizableKey("Today\u2019s numbers"),
        localizableKey("Today\u2019s revenue, new leads and ad spend, from Numbers that sync daily."), smallAndMedium);
}

GlanceConfiguration TodosWidget::body() const {
    return configuration<TodosView>(".todos", localizableKey("To-dos"), localizableKey("Your to-dos due today."),
                                    smallAndMedium);
}

GlanceConfiguration NextUpWidget::body() const {
    return configuration<NextUpView>(".next-up", localizableKey("Next up"),
                                     localizableKey("Your next meeting or call from Google Calendar."), smallAndMedium);
}

GlanceConfiguration AskWidget::body() const {
    return configuration<AskView>(".ask", localizableKey("Ask KELDA"), localizableKey("Start a new chat with KELDA."),
                                  {WidgetFamily::systemSmall});
}

std::vector<GlanceConfiguration> KELDAWidgets::body() const {
    return {NeedsOkWidget{}.body(), NumbersWidget{}.body(), TodosWidget{}.body(), NextUpWidget{}.body(),
            AskWidget{}.body()};
}

const GlanceConfiguration* findWidget(const std::vector<GlanceConfiguration>& widgets, std::string_view name) {
    for (const GlanceConfiguration& widget : widgets) {
        const std::string_view kind = widget.kind;
        const bool bySuffix = kind.size() > name.size() && kind.ends_with(name) && kind[kind.size() - name.size() - 1] == '.';
        if (kind == name || bySuffix) return &widget;
    }
    return nullptr;
}

std::string kindSuffix(std::string_view kind) { return std::string(kind.substr(kind.rfind('.') + 1)); }

}  // namespace kelda
