#pragma once

#include <functional>

#include "platform/Environment.hpp"
#include "platform/View.hpp"
#include "timeline/GlanceEntry.hpp"

namespace kelda {

/// The glance a data face may draw: present only when the entry has a snapshot whose `signedIn`
/// is true and whose `glance` is present.
const Glance* signedInGlance(const GlanceEntry& entry);

/// A data face in its shell: `signedInFace` of the glance when the gate passes, else the
/// signed-out face, which sets no widget URL of the face's own.
View gatedFace(const GlanceEntry& entry, ColorScheme scheme, const std::function<View(const Glance&)>& signedInFace);

}  // namespace kelda
