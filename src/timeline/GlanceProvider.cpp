#include "timeline/GlanceProvider.hpp"

#include "model/Store.hpp"

namespace kelda {

GlanceEntry GlanceProvider::placeholder(const TimelineProviderContext&) const {
    const Date date = clock_->now();
    return GlanceEntry{date, Store::sample(*clock_)};
}

void GlanceProvider::getSnapshot(const TimelineProviderContext& context,
                                 const std::function<void(GlanceEntry)>& completion) const {
    // The file is read even for the gallery, and the clock only after it.
    std::optional<Snapshot> loaded = source_->load();
    const Date date = clock_->now();
    const bool usable = loaded && loaded->glance;
    if (context.isPreview && !usable) {
        completion(GlanceEntry{date, Store::sample(*clock_)});
        return;
    }
    completion(GlanceEntry{date, std::move(loaded)});
}

void GlanceProvider::getTimeline(const TimelineProviderContext&,
                                 const std::function<void(Timeline<GlanceEntry>)>& completion) const {
    // Two distinct readings: the entry's date before the load, the reload instant after it.
    const Date date = clock_->now();
    std::optional<Snapshot> snapshot = source_->load();
    std::vector<GlanceEntry> entries;
    entries.push_back(GlanceEntry{date, std::move(snapshot)});
    const Date reload = clock_->now().addingTimeInterval(refreshInterval);
    completion(Timeline<GlanceEntry>{std::move(entries), TimelineReloadPolicy::after(reload)});
}

}  // namespace kelda
