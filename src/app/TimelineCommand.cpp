#include "app/TimelineCommand.hpp"

#include "app/SnapshotJson.hpp"
#include "timeline/GlanceProvider.hpp"

namespace kelda {

int timelineCommand(TimelineRequest request, const Clock& clock, std::ostream& out) {
    const GlanceProvider provider(clock);
    nlohmann::ordered_json result;
    switch (request) {
        case TimelineRequest::placeholder:
            result["entries"] = nlohmann::ordered_json::array({entryJson(provider.placeholder({.isPreview = false}))});
            break;
        case TimelineRequest::preview:
            provider.getSnapshot({.isPreview = true},
                                 [&](const GlanceEntry& entry) { result["entries"] = nlohmann::ordered_json::array({entryJson(entry)}); });
            break;
        case TimelineRequest::timeline:
            provider.getTimeline({.isPreview = false}, [&](const Timeline<GlanceEntry>& timeline) {
                auto entries = nlohmann::ordered_json::array();
                for (const GlanceEntry& entry : timeline.entries) entries.push_back(entryJson(entry));
                result["entries"] = std::move(entries);
                result["reload_after"] = timeline.policy.reloadDate.secondsSince1970;
            });
            break;
    }
    out << result.dump(2) << "\n";
    return 0;
}

}  // namespace kelda
