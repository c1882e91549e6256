#include "desktop/placement/Placement.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "desktop/base/QuotedText.hpp"
#include "render/WidgetTile.hpp"
#include "utility/files/RegularFile.hpp"
#include "utility/glib/GlibHandles.hpp"

// host.ini, one group per placed widget (any name but `host`), in the order they are drawn:
//   kind     required: a kind suffix such as `todos`, or the whole kind
//   family   `small` or `medium`; the first family the widget offers when absent
//   anchor   `top-left`, `top-right`, `bottom-left` or `bottom-right`; top-left when absent
//   x, y     points from the anchored edges, 0 to 32767; 0 when absent
//   monitor  the monitor's index from 0, its connector's name, or its make and model; or several,
//            separated by commas, the first present winning; the primary monitor when absent
// and an optional `[host]` group with `scheme=auto|light|dark` (auto when absent).
// Keys we do not know are left alone, so that a file written by a later version still reads.

namespace kelda {

namespace {

constexpr const char* hostGroup = "host";

// The smallest screen still common on laptops, kept clear of its edges and between tiles.
constexpr Size defaultScreen{1366, 768};
constexpr double defaultSpacing = 16;
// The farthest a widget stands from its edges: X11 places windows at 16-bit coordinates, and no
// screen reaches further.
constexpr int farthestPoints = 32767;

/// A value as people type it in host.ini.
template <class Value>
struct Spelling {
    std::string_view name;
    Value value;
};

constexpr std::array familySpellings{
    Spelling<WidgetFamily>{familyName(WidgetFamily::systemSmall), WidgetFamily::systemSmall},
    Spelling<WidgetFamily>{familyName(WidgetFamily::systemMedium), WidgetFamily::systemMedium}};

constexpr std::array anchorSpellings{
    Spelling<Anchor>{"top-left", Anchor::topLeft}, Spelling<Anchor>{"top-right", Anchor::topRight},
    Spelling<Anchor>{"bottom-left", Anchor::bottomLeft}, Spelling<Anchor>{"bottom-right", Anchor::bottomRight}};

constexpr std::array schemeSpellings{Spelling<SchemeSetting>{"auto", SchemeSetting::automatic},
                                     Spelling<SchemeSetting>{"light", SchemeSetting::light},
                                     Spelling<SchemeSetting>{"dark", SchemeSetting::dark}};

/// "a, b or c", for messages that list what would have been right.
std::string alternatives(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (index > 0) text += index + 1 == names.size() ? " or " : ", ";
        text += names[index];
    }
    return text;
}

template <class Value, std::size_t count>
std::optional<Value> spelledValue(const std::array<Spelling<Value>, count>& spellings, std::string_view text) {
    const auto found = std::ranges::find(spellings, text, &Spelling<Value>::name);
    if (found == spellings.end()) return std::nullopt;
    return found->value;
}

template <class Value, std::size_t count>
std::string spellingNames(const std::array<Spelling<Value>, count>& spellings) {
    std::vector<std::string> names;
    for (const Spelling<Value>& spelling : spellings) names.emplace_back(spelling.name);
    return alternatives(names);
}

bool offers(const GlanceConfiguration& widget, WidgetFamily family) {
    return std::ranges::find(widget.supportedFamilies, family) != widget.supportedFamilies.end();
}

WidgetFamily firstFamily(const GlanceConfiguration& widget) {
    return widget.supportedFamilies.empty() ? WidgetFamily::systemSmall : widget.supportedFamilies.front();
}

/// "needs-ok, numbers, todos, next-up or ask": what a kind may name.
std::string widgetNames(const std::vector<GlanceConfiguration>& widgets) {
    std::vector<std::string> names;
    for (const GlanceConfiguration& widget : widgets) names.push_back(kindSuffix(widget.kind));
    return alternatives(names);
}

/// Whether every group, key and value is UTF-8: GKeyFile takes any bytes, and messages quote them.
bool isText(GKeyFile* file) {
    gsize length = 0;
    const GlibText data(g_key_file_to_data(file, &length, nullptr));
    return g_utf8_validate(data.get(), static_cast<gssize>(length), nullptr);
}

/// One group of the file, read key by key; a fault is "[group] key: what is wrong".
class GroupReader {
public:
    GroupReader(GKeyFile* file, const char* group) : file_(file), group_(group) {}

    /// The key's text as written, escapes and all, so that a message quoting it stays on one line.
    std::optional<std::string> text(const char* key) const {
        if (!g_key_file_has_key(file_, group_, key, nullptr)) return std::nullopt;
        const GlibText value(g_key_file_get_value(file_, group_, key, nullptr));
        return std::string(value.get());
    }

    std::string fault(const char* key, std::string_view what) const {
        return "[" + quotedText(group_) + "] " + key + ": " + std::string(what);
    }

    /// A fault in the value of `key`, which the message quotes.
    std::string valueFault(const char* key, std::string_view expected, std::string_view written) const {
        return fault(key, "expected " + std::string(expected) + ", not '" + quotedText(written) + "'");
    }

    template <class Value, std::size_t count>
    std::variant<std::optional<Value>, std::string> spelled(const char* key,
                                                            const std::array<Spelling<Value>, count>& spellings) const {
        const std::optional<std::string> written = text(key);
        if (!written) return std::nullopt;
        if (auto value = spelledValue(spellings, *written)) return value;
        return valueFault(key, spellingNames(spellings), *written);
    }

    /// Points from an edge: 0 when the key is absent.
    std::variant<double, std::string> points(const char* key) const {
        const std::optional<std::string> written = text(key);
        if (!written) return 0.0;
        ErrorHolder error;
        const double value = g_key_file_get_double(file_, group_, key, error.out());
        const bool number = !error && std::isfinite(value);
        if (!number) return valueFault(key, "a number of points", *written);
        if (value < 0 || value > farthestPoints) {
            return valueFault(key, "0 to " + std::to_string(farthestPoints) + " points", *written);
        }
        return value;
    }

    std::variant<std::vector<MonitorName>, std::string> monitors(const char* key) const {
        const std::optional<std::string> written = text(key);
        if (!written) return std::vector<MonitorName>{};
        const GlibText value(g_key_file_get_string(file_, group_, key, nullptr));
        auto names = value ? parseMonitorNames(value.get()) : std::nullopt;
        if (!names) return valueFault(key, monitorNamesExpected(), *written);
        return *std::move(names);
    }

private:
    GKeyFile* file_;
    const char* group_;
};

std::variant<Placement, std::string> readPlacement(const GroupReader& group, const char* name,
                                                   const std::vector<GlanceConfiguration>& widgets) {
    const std::optional<std::string> kind = group.text("kind");
    if (!kind) return group.fault("kind", "missing (try " + widgetNames(widgets) + ")");
    const GlanceConfiguration* widget = findWidget(widgets, *kind);
    if (widget == nullptr) {
        return group.fault("kind", noWidgetNamed(*kind, widgets));
    }

    const auto family = group.spelled("family", familySpellings);
    if (const auto* fault = std::get_if<std::string>(&family)) return *fault;
    const WidgetFamily chosenFamily = std::get<0>(family).value_or(firstFamily(*widget));
    if (!offers(*widget, chosenFamily)) {
        std::vector<std::string> offered;
        for (WidgetFamily each : widget->supportedFamilies) offered.emplace_back(familyName(each));
        return group.fault("family", "the " + kindSuffix(widget->kind) + " widget is not offered in the " +
                                         std::string(familyName(chosenFamily)) + " family (try " +
                                         alternatives(offered) + ")");
    }
    const auto anchor = group.spelled("anchor", anchorSpellings);
    if (const auto* fault = std::get_if<std::string>(&anchor)) return *fault;
    const auto x = group.points("x");
    if (const auto* fault = std::get_if<std::string>(&x)) return *fault;
    const auto y = group.points("y");
    if (const auto* fault = std::get_if<std::string>(&y)) return *fault;
    auto monitors = group.monitors("monitor");
    if (const auto* fault = std::get_if<std::string>(&monitors)) return *fault;

    return Placement{.group = name,
                     .widget = widget,
                     .family = chosenFamily,
                     .anchor = std::get<0>(anchor).value_or(Anchor::topLeft),
                     .x = std::get<double>(x),
                     .y = std::get<double>(y),
                     .monitors = std::get<0>(std::move(monitors))};
}

/// `$XDG_CONFIG_HOME`, read anew each time: g_get_user_config_dir() keeps the first value it saw.
std::filesystem::path configHome() {
    // A relative XDG path is invalid and ignored, as the base-directory rules say.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) return xdg;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr && *home != '\0' ? home : g_get_home_dir()) / ".config";
}

}  // namespace

std::string noWidgetNamed(std::string_view name, const std::vector<GlanceConfiguration>& widgets) {
    return "no widget '" + quotedText(name) + "' (try " + widgetNames(widgets) + ")";
}

std::filesystem::path defaultHostSettingsPath() { return configHome() / "kelda-widgets" / "host.ini"; }

HostSettings defaultHostSettings(const std::vector<GlanceConfiguration>& widgets) {
    // Columns of tiles down the right edge, the next column to the left of a full one; each widget medium
    // where it offers that family.
    HostSettings settings;
    double columnX = defaultSpacing;
    double columnWidth = 0;
    double y = defaultSpacing;
    for (const GlanceConfiguration& widget : widgets) {
        const WidgetFamily family = offers(widget, WidgetFamily::systemMedium) ? WidgetFamily::systemMedium
                                                                              : firstFamily(widget);
        const Size tile = widgetTile(family).size;
        if (y > defaultSpacing && y + tile.height > defaultScreen.height - defaultSpacing) {
            columnX += columnWidth + defaultSpacing;
            columnWidth = 0;
            y = defaultSpacing;
        }
        settings.placements.push_back(Placement{.group = kindSuffix(widget.kind),
                                                .widget = &widget,
                                                .family = family,
                                                .anchor = Anchor::topRight,
                                                .x = columnX,
                                                .y = y});
        columnWidth = std::max(columnWidth, tile.width);
        y += tile.height + defaultSpacing;
    }
    return settings;
}

std::variant<HostSettings, HostSettingsError> parseHostSettings(std::string_view text,
                                                                const std::filesystem::path& path,
                                                                const std::vector<GlanceConfiguration>& widgets) {
    const auto fault = [&](std::string_view what) { return HostSettingsError{path.string() + ": " + std::string(what)}; };

    const KeyFile file(g_key_file_new());
    ErrorHolder error;
    if (!g_key_file_load_from_data(file.get(), text.data(), text.size(), G_KEY_FILE_NONE, error.out())) {
        return fault(quotedText(error.message()));  // GLib's message quotes the line it could not read
    }
    if (!isText(file.get())) return fault("not UTF-8 text");

    HostSettings settings;
    const GlibTexts groups(g_key_file_get_groups(file.get(), nullptr));
    for (gchar** name = groups.get(); *name != nullptr; ++name) {
        const GroupReader group(file.get(), *name);
        if (std::strcmp(*name, hostGroup) == 0) {
            const auto scheme = group.spelled("scheme", schemeSpellings);
            if (const auto* problem = std::get_if<std::string>(&scheme)) return fault(*problem);
            settings.scheme = std::get<0>(scheme).value_or(SchemeSetting::automatic);
            continue;
        }
        auto placement = readPlacement(group, *name, widgets);
        if (const auto* problem = std::get_if<std::string>(&placement)) return fault(*problem);
        settings.placements.push_back(std::move(std::get<Placement>(placement)));
    }
    // A file that only sets the scheme keeps the widgets where they stand by default, not off the desktop.
    if (settings.placements.empty()) settings.placements = defaultHostSettings(widgets).placements;
    return settings;
}

std::variant<HostSettings, HostSettingsError> readHostSettings(const std::filesystem::path& path,
                                                               const std::vector<GlanceConfiguration>& widgets) {
    auto read = readRegularFile(path, hostSettingsLimit);
    if (const auto* unread = std::get_if<UnreadFile>(&read)) {
        if (unread->missing) return defaultHostSettings(widgets);
        return HostSettingsError{path.string() + ": " + unread->message};
    }
    return parseHostSettings(std::get<RegularFile>(read).text, path, widgets);
}

std::string_view anchorName(Anchor anchor) {
    return std::ranges::find(anchorSpellings, anchor, &Spelling<Anchor>::value)->name;
}

Point windowOrigin(const Placement& placement, Size tile, const Rect& monitor) {
    const bool fromRight = placement.anchor == Anchor::topRight || placement.anchor == Anchor::bottomRight;
    const bool fromBottom = placement.anchor == Anchor::bottomLeft || placement.anchor == Anchor::bottomRight;
    return Point{fromRight ? monitor.x + monitor.width - placement.x - tile.width : monitor.x + placement.x,
                 fromBottom ? monitor.y + monitor.height - placement.y - tile.height : monitor.y + placement.y};
}

}  // namespace kelda
