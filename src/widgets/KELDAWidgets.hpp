#pragma once

#include <vector>

#include "host/WidgetConfiguration.hpp"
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

}  // namespace kelda
