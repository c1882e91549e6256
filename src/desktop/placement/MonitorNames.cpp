/*
 * Turns the text of a monitor setting into a list of indexes and names, writes such a list back as
 * text, and matches it against the monitors present. Parsing is all or nothing: one bad entry
 * refuses the whole text. The order of the list is the order of preference when matching, and
 * nameOfMonitor runs the parser on a connector to check that it survives being written and read
 * again.
 */
#include "desktop/placement/MonitorNames.hpp"

#include <glib.h>

#include <algorithm>
#include <climits>

namespace kelda {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && g_ascii_isspace(text.front())) text.remove_prefix(1);
    while (!text.empty() && g_ascii_isspace(text.back())) text.remove_suffix(1);
    return text;
}

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) {
               return g_ascii_tolower(x) == g_ascii_tolower(y);
           });
}

bool names(const MonitorIdentity& monitor, std::string_view name) {
    if (!monitor.connector.empty() && sameText(monitor.connector, name)) return true;
    if (!monitor.model.empty() && sameText(monitor.model, name)) return true;
    return !monitor.make.empty() && !monitor.model.empty() && sameText(monitor.make + " " + monitor.model, name);
}

}  // namespace

// An empty entry refuses the text, so "", "0,," and "DP-2," all give nothing.
std::optional<std::vector<MonitorName>> parseMonitorNames(std::string_view text) {
    std::vector<MonitorName> parsed;
    for (std::size_t start = 0;;) {
        // Without a further comma, find() gives npos and min() turns it into the text's end, which
        // marks the last entry.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string name(trimmed(text.substr(start, comma - start)));
        if (name.empty()) return std::nullopt;
        if (g_ascii_isdigit(name.front()) || name.front() == '-' || name.front() == '+') {
            guint64 index = 0;
            // GLib takes digits alone here, so "-1", "+1" and "4K" are refused rather than kept as
            // names; the INT_MAX bound keeps the cast below from overflowing.
            if (!g_ascii_string_to_unsigned(name.c_str(), 10, 0, INT_MAX, &index, nullptr)) return std::nullopt;
            parsed.emplace_back(static_cast<int>(index));
        } else {
            parsed.emplace_back(name);
        }
        if (comma == text.size()) return parsed;
        start = comma + 1;
    }
}

std::string monitorNamesText(const std::vector<MonitorName>& names) {
    std::string text;
    for (const MonitorName& name : names) {
        if (!text.empty()) text += ", ";
        text += std::holds_alternative<int>(name) ? std::to_string(std::get<int>(name)) : std::get<std::string>(name);
    }
    return text;
}

std::string_view monitorNamesExpected() {
    return "a monitor's index (0 or more), its connector's name such as HDMI-A-1, or its make and model, or "
           "several of them separated by commas, the first present winning";
}

std::optional<std::size_t> namedMonitor(const std::vector<MonitorName>& names,
                                        const std::vector<MonitorIdentity>& present) {
    for (const MonitorName& name : names) {
        if (const int* index = std::get_if<int>(&name)) {
            // An index past the last monitor is skipped, not an error: with one monitor present,
            // "2, 0" gives 0.
            if (static_cast<std::size_t>(*index) < present.size()) return static_cast<std::size_t>(*index);
            continue;
        }
        const auto found = std::ranges::find_if(
            present, [&](const MonitorIdentity& monitor) { return kelda::names(monitor, std::get<std::string>(name)); });
        if (found != present.end()) return static_cast<std::size_t>(found - present.begin());
    }
    return std::nullopt;
}

// The caller keeps `index` below present.size(), as nothing here checks it. A connector "3" would
// read back as an index, so the monitor's position is used instead.
MonitorName nameOfMonitor(const std::vector<MonitorIdentity>& present, std::size_t index) {
    const std::string& connector = present[index].connector;
    // Only a connector no other monitor shares names this one alone, and only one that reads back
    // as a name.
    const bool usable = !connector.empty() && connector.find(',') == std::string::npos &&
                        parseMonitorNames(connector) == std::vector<MonitorName>{connector} &&
                        std::ranges::count(present, connector, &MonitorIdentity::connector) == 1;
    return usable ? MonitorName{connector} : MonitorName{static_cast<int>(index)};
}

}  // namespace kelda
