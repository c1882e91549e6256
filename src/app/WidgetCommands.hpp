#pragma once

#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "app/ProviderRequest.hpp"
#include "platform/Clock.hpp"
#include "platform/Environment.hpp"
#include "widgets/KELDAWidgets.hpp"

namespace kelda {

/// Lists the bundle's widgets as JSON: kind, display name, description and families.
int widgetsCommand(const std::vector<GlanceConfiguration>& widgets, std::ostream& out);

/// Prints the face the host would draw for `request` as a JSON view tree.
int treeCommand(const GlanceConfiguration& widget, const Environment& environment, TimelineRequest request,
                const Clock& clock, std::ostream& out);

}  // namespace kelda
