#include "app/ProviderRequest.hpp"

namespace kelda {

GlanceEntry requestEntry(const GlanceProvider& provider, TimelineRequest request) {
    GlanceEntry delivered;
    switch (request) {
        case TimelineRequest::placeholder:
            delivered = provider.placeholder({.isPreview = false});
            break;
        case TimelineRequest::preview:
            provider.getSnapshot({.isPreview = true}, [&](GlanceEntry entry) { delivered = std::move(entry); });
            break;
        case TimelineRequest::timeline:
            provider.getTimeline({.isPreview = false}, [&](Timeline<GlanceEntry> timeline) {
                delivered = std::move(timeline.entries.front());
            });
            break;
    }
    return delivered;
}

}  // namespace kelda
