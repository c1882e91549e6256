#pragma once

#include <optional>

#include "model/Snapshot.hpp"
#include "platform/Date.hpp"

namespace kelda {

/// One timeline entry: from `date` on, the widgets show `snapshot` (absent when none could be read).
struct GlanceEntry {
    Date date;
    std::optional<Snapshot> snapshot;

    bool operator==(const GlanceEntry&) const = default;
};

}  // namespace kelda
