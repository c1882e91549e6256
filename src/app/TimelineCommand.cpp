#include "app/TimelineCommand.hpp"

#include "app/SnapshotJson.hpp"

namespace kelda {

int TimelineCommand::run(const ToolRun& tool, const Clock& clock) {
    const GlanceProvider provider(clock);
    nlohmann::ordered_json result;
    if (request_.request() == TimelineRequest::timeline) {
        provider.getTimeline({.isPreview = false}, [&](const Timeline<GlanceEntry>& timeline) {
            auto entries = nlohmann::ordered_json::array();
            for (const GlanceEntry& entry : timeline.entries) entries.push_back(entryJson(entry));
            result["entries"] = std::move(entries);
            result["reload_after"] = timeline.policy.reloadDate.secondsSince1970;
        });
    } else {
        result["entries"] = nlohmann::ordered_json::array({entryJson(requestEntry(provider, request_.request()))});
    }
    tool.out << result.dump(2) << "\n";
    return 0;
}

}  // namespace kelda
