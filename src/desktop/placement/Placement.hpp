#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/placement/MonitorNames.hpp"
#include "platform/Environment.hpp"
#include "render/Geometry.hpp"
#include "widgets/KELDAWidgets.hpp"

namespace kelda {

/// The corner of a monitor a widget keeps its distance from.
enum class Anchor { topLeft, topRight, bottomLeft, bottomRight };

/// Which colour scheme the desktop host draws in: the desktop's, or one the user fixed.
enum class SchemeSetting { automatic, light, dark };

/// One widget placed on the desktop.
struct Placement {
    /// The group of host.ini it came from, which names it in messages.
    std::string group;
    /// The placed widget, one of the bundle's.
    const GlanceConfiguration* widget = nullptr;
    WidgetFamily family = WidgetFamily::systemSmall;
    Anchor anchor = Anchor::topLeft;
    /// Points from the anchored vertical and horizontal edges.
    double x = 0;
    double y = 0;
    /// The monitors it stands on: the first of them present, else the primary monitor, which it
    /// also stands on when none is named.
    std::vector<MonitorName> monitors;

    bool operator==(const Placement&) const = default;
};

/// What host.ini says: where the widgets stand and which scheme they are drawn in.
struct HostSettings {
    SchemeSetting scheme = SchemeSetting::automatic;
    std::vector<Placement> placements;

    bool operator==(const HostSettings&) const = default;
};

/// A fault in host.ini, as one line naming the file and the line, the group and key, and what is
/// wrong: "host.ini:2: [clock] kind: no widget 'clock' (…)", the way compilers name places, so that
/// editors jump to it.
struct HostSettingsError {
    std::string message;
};

/// A key host.ini holds that the host does not read: no fault, for a file written by a later
/// version still reads, and it stays in the file as written, but a misspelt key should not pass
/// without a word.
struct UnknownSettingsKey {
    std::string group;
    std::string key;
    /// One line naming the file and the key's line, the group and key, and the keys the group takes.
    std::string message;

    bool operator==(const UnknownSettingsKey&) const = default;
};

/// host.ini as read: what it says, and the keys in it the host does not read, in the file's order.
struct HostSettingsRead {
    HostSettings settings;
    std::vector<UnknownSettingsKey> unknownKeys;
};

/// `${XDG_CONFIG_HOME:-~/.config}/kelda-widgets/host.ini`.
std::filesystem::path defaultHostSettingsPath();

/// All five widgets, none overlapping, within a 1366 × 768 screen.
HostSettings defaultHostSettings(const std::vector<GlanceConfiguration>& widgets);

/// The most of host.ini that is read: far more than any desktop places.
constexpr std::size_t hostSettingsLimit = 1024 * 1024;

/// What host.ini holding `text` says; a file that places no widget gives the default placement.
/// Faults and unknown keys name `path` and the line (from 1) of the key, or of the group where the
/// fault is the group's. The placements point into `widgets`.
std::variant<HostSettingsRead, HostSettingsError> parseHostSettings(std::string_view text,
                                                                    const std::filesystem::path& path,
                                                                    const std::vector<GlanceConfiguration>& widgets);

/// Reads host.ini at `path`; a missing file, or one that places no widget, gives the default placement.
/// What is not a regular file is refused at once, without waiting on it. The placements point into
/// `widgets`. Never writes the file.
std::variant<HostSettingsRead, HostSettingsError> readHostSettings(const std::filesystem::path& path,
                                                                   const std::vector<GlanceConfiguration>& widgets);

/// "no widget '<name>' (try needs-ok, numbers, todos, next-up or ask)", with `name` quoted safely.
std::string noWidgetNamed(std::string_view name, const std::vector<GlanceConfiguration>& widgets);

/// Where the top-left corner of a `tile` sized window stands on a monitor whose area is `monitor`.
Point windowOrigin(const Placement& placement, Size tile, const Rect& monitor);

/// The anchor as host.ini spells it: "top-right".
std::string_view anchorName(Anchor anchor);

}  // namespace kelda
