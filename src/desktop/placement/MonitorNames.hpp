#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kelda {

/// A monitor as host.ini names it: by its index among the display's monitors, which changes as
/// monitors come and go, or by a name that stays: its connector's ("HDMI-A-1"), its model's, or
/// its make and model ("Dell Inc. DELL U2720Q").
using MonitorName = std::variant<int, std::string>;

/// What a present monitor is known by.
struct MonitorIdentity {
    /// The connector's name, as the display server says it ("HDMI-A-1", "DP-2", "eDP-1").
    std::string connector;
    std::string make;
    std::string model;

    bool operator==(const MonitorIdentity&) const = default;
};

/// The names written as `monitor=` holds them: one name, or several separated by commas, each
/// with the spaces around it dropped; a name that starts as a number (a digit or a sign) is an
/// index, 0 or more. Nothing for text that names no monitor so.
std::optional<std::vector<MonitorName>> parseMonitorNames(std::string_view text);

/// `names` as `monitor=` writes them: "HDMI-A-1, 0".
std::string monitorNamesText(const std::vector<MonitorName>& names);

/// What `monitor=` accepts, for messages about a value it does not.
std::string_view monitorNamesExpected();

/// Which of `present` (in the display's order, whose positions are the indexes) the first of
/// `names` that is present names; nothing when none is. A name matches a monitor's connector, its
/// model, or its make and model, without regard to case.
std::optional<std::size_t> namedMonitor(const std::vector<MonitorName>& names,
                                        const std::vector<MonitorIdentity>& present);

/// How a placement names the monitor at `index` of `present`: by its connector where the display
/// says it, which stays as monitors come and go, else by its index.
MonitorName nameOfMonitor(const std::vector<MonitorIdentity>& present, std::size_t index);

}  // namespace kelda
