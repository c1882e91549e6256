#include "chrome/Footer.hpp"

#include "style/Palette.hpp"

namespace kelda {

namespace {

constexpr double staleAfterSeconds = 7200;

}  // namespace

View footer(const GlanceEntry& entry, ColorScheme scheme) {
    if (!entry.snapshot || !entry.snapshot->writtenAt) return empty();
    // Measured against the entry's date, not the time of drawing.
    const double age = entry.date.secondsSince1970 - *entry.snapshot->writtenAt;
    if (!(age > staleAfterSeconds)) return empty();
    return localizedText("Open KELDA to refresh")
        .font(Font{9.5, FontWeight::medium})
        .foregroundStyle(Palette::muted(scheme));
}

}  // namespace kelda
