#include "widgets/SignedInGate.hpp"

#include "chrome/Shell.hpp"
#include "chrome/SignedOut.hpp"

namespace kelda {

const Glance* signedInGlance(const GlanceEntry& entry) {
    if (!entry.snapshot || entry.snapshot->signedIn != true || !entry.snapshot->glance) return nullptr;
    return &*entry.snapshot->glance;
}

View gatedFace(const GlanceEntry& entry, ColorScheme scheme, const std::function<View(const Glance&)>& signedInFace) {
    const Glance* glance = signedInGlance(entry);
    return shell(scheme, glance ? signedInFace(*glance) : signedOut(scheme));
}

}  // namespace kelda
