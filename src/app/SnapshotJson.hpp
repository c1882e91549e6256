#pragma once

#include <nlohmann/json.hpp>

#include "model/Snapshot.hpp"
#include "timeline/GlanceEntry.hpp"

namespace kelda {

/// The snapshot with its file's snake_case keys, in field order; absent fields are left out.
nlohmann::ordered_json snapshotJson(const Snapshot& snapshot);

/// An entry as `date` (seconds since 1970) and `snapshot` (null when absent).
nlohmann::ordered_json entryJson(const GlanceEntry& entry);

}  // namespace kelda
