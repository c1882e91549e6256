#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/WidgetConfiguration.hpp"
#include "timeline/GlanceProvider.hpp"

namespace kelda {

/// One static configuration per widget, all sharing the glance provider.
using GlanceConfiguration = StaticConfiguration<GlanceProvider>;

struct NeedsOkWidget {
    GlanceConfiguration body() const;
};

struct NumbersWidget {
    GlanceConfiguration body() const;
};

struct TodosWidget {
    GlanceConfiguration body() const;
};

struct NextUpWidget {
    GlanceConfiguration body() const;
};

struct AskWidget {
    GlanceConfiguration body() const;
};

/// The extension's widget bundle: its five widgets, in the order the gallery lists them.
struct KELDAWidgets {
    using Provider = GlanceProvider;

    std::vector<GlanceConfiguration> body() const;
};

/// The widget whose kind is `name`, or ends with a dot and `name` (`todos` for the To-dos widget).
const GlanceConfiguration* findWidget(const std::vector<GlanceConfiguration>& widgets, std::string_view name);

/// The kind's own part, after the bundle identifier: "todos" for the To-dos widget.
std::string kindSuffix(std::string_view kind);

}  // namespace kelda
