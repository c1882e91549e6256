#include "desktop/placement/Placement.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "desktop/base/QuotedText.hpp"
#include "desktop/placement/SettingsLines.hpp"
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
// Keys we do not know are left alone, so that a file written by a later version still reads, and
// each is told of once, for it may as well be a misspelt one.

namespace kelda {

namespace {

constexpr const char* hostGroup = "host";

// The keys each group takes, in the order messages list them.
constexpr std::array<std::string_view, 6> placementKeys{"kind", "family", "anchor", "x", "y", "monitor"};
constexpr std::array<std::string_view, 1> hostKeys{"scheme"};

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

/// Whether GKeyFile loads `text`.
bool loads(std::string_view text) {
    const KeyFile file(g_key_file_new());
    return g_key_file_load_from_data(file.get(), text.data(), text.size(), G_KEY_FILE_NONE, nullptr);
}

/// The line (from 1) at which GKeyFile refuses `text`, which it does refuse, as `lines`. It reads
/// line by line and stops at the first it cannot take, so the text up to a line loads exactly when
/// that line comes before the refused one: halving finds it in a few loads, where GLib's message
/// names no line.
std::size_t refusedLine(std::string_view text, const std::vector<SettingsLine>& lines) {
    // Where each line ends in the text, its newline left out.
    std::vector<std::size_t> ends;
    std::size_t start = 0;
    for (const SettingsLine& line : lines) {
        ends.push_back(start + line.text.size());
        start += line.text.size() + 1;
    }
    // The first `loaded` lines load, the first `refused` do not.
    std::size_t loaded = 0;
    std::size_t refused = ends.size();
    while (refused - loaded > 1) {
        const std::size_t middle = loaded + (refused - loaded) / 2;
        (loads(text.substr(0, ends[middle - 1])) ? loaded : refused) = middle;
    }
    return refused;
}

/// The first group or key line (from 1) of `lines` whose text, as far as GKeyFile reads it, is not
/// UTF-8; GKeyFile keeps no comments, so theirs do not count.
std::optional<std::size_t> firstLineNotText(const std::vector<SettingsLine>& lines) {
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (lines[index].kind == SettingsLine::Kind::comment) continue;
        const std::string_view read = lines[index].read();
        if (!g_utf8_validate(read.data(), static_cast<gssize>(read.size()), nullptr)) return index + 1;
    }
    return std::nullopt;
}

/// Where host.ini writes its groups and keys, as lines from 1, for messages that editors jump to.
class SettingsPlaces {
public:
    explicit SettingsPlaces(const std::vector<SettingsLine>& lines) {
        const std::string* group = nullptr;
        for (std::size_t index = 0; index < lines.size(); ++index) {
            const SettingsLine& line = lines[index];
            if (line.kind == SettingsLine::Kind::group) {
                group = &line.name;
                groups_.try_emplace(line.name, index + 1);
            } else if (line.kind == SettingsLine::Kind::key && group != nullptr) {
                keys_[{*group, line.name}] = index + 1;
            }
        }
    }

    /// The line of the group's first header, which a group written in several places has.
    std::optional<std::size_t> group(const std::string& name) const {
        const auto found = groups_.find(name);
        return found == groups_.end() ? std::nullopt : std::optional(found->second);
    }

    /// The line the key is last written on, which is the one that counts; the group's when the
    /// key is not written.
    std::optional<std::size_t> key(const std::string& group, const std::string& key) const {
        const auto found = keys_.find({group, key});
        return found == keys_.end() ? this->group(group) : std::optional(found->second);
    }

    /// Each group and key as written, with the line that counts.
    const std::map<std::pair<std::string, std::string>, std::size_t>& keys() const { return keys_; }

private:
    std::map<std::string, std::size_t> groups_;
    std::map<std::pair<std::string, std::string>, std::size_t> keys_;
};

/// A fault in host.ini: what is wrong, and the line it is on.
struct Fault {
    std::optional<std::size_t> line;
    std::string what;
};

/// "host.ini:3: ", or "host.ini: " for what is no line's.
std::string place(const std::filesystem::path& path, std::optional<std::size_t> line) {
    return path.string() + (line ? ":" + std::to_string(*line) : "") + ": ";
}

/// One group of the file, read key by key; a fault is "[group] key: what is wrong" on the key's line.
class GroupReader {
public:
    GroupReader(GKeyFile* file, const char* group, const SettingsPlaces& places)
        : file_(file), group_(group), places_(&places) {}

    /// The key's text as written, escapes and all, so that a message quoting it stays on one line.
    std::optional<std::string> text(const char* key) const {
        if (!g_key_file_has_key(file_, group_, key, nullptr)) return std::nullopt;
        const GlibText value(g_key_file_get_value(file_, group_, key, nullptr));
        return std::string(value.get());
    }

    Fault fault(const char* key, std::string_view what) const {
        return Fault{places_->key(group_, key), "[" + quotedText(group_) + "] " + key + ": " + std::string(what)};
    }

    /// A fault in the value of `key`, which the message quotes.
    Fault valueFault(const char* key, std::string_view expected, std::string_view written) const {
        return fault(key, "expected " + std::string(expected) + ", not '" + quotedText(written) + "'");
    }

    template <class Value, std::size_t count>
    std::variant<std::optional<Value>, Fault> spelled(const char* key,
                                                      const std::array<Spelling<Value>, count>& spellings) const {
        const std::optional<std::string> written = text(key);
        if (!written) return std::nullopt;
        if (auto value = spelledValue(spellings, *written)) return value;
        return valueFault(key, spellingNames(spellings), *written);
    }

    /// Points from an edge: 0 when the key is absent.
    std::variant<double, Fault> points(const char* key) const {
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

    std::variant<std::vector<MonitorName>, Fault> monitors(const char* key) const {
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
    const SettingsPlaces* places_;
};

/// Each key written that its group does not take, on the line that counts, in the file's order.
std::vector<UnknownSettingsKey> unknownKeys(const SettingsPlaces& places, const std::filesystem::path& path) {
    std::vector<std::pair<std::size_t, UnknownSettingsKey>> found;
    for (const auto& [written, line] : places.keys()) {
        const auto& [group, key] = written;
        const std::span<const std::string_view> known =
            group == hostGroup ? std::span<const std::string_view>(hostKeys) : placementKeys;
        if (std::ranges::find(known, key) != known.end()) continue;
        std::vector<std::string> names(known.begin(), known.end());
        const std::string message = place(path, line) + "[" + quotedText(group) + "] " + quotedText(key) +
                                    ": unknown key, ignored (try " + alternatives(names) + ")";
        found.emplace_back(line, UnknownSettingsKey{group, key, message});
    }
    std::ranges::sort(found, {}, &std::pair<std::size_t, UnknownSettingsKey>::first);
    std::vector<UnknownSettingsKey> keys;
    for (auto& [line, key] : found) keys.push_back(std::move(key));
    return keys;
}

std::variant<Placement, Fault> readPlacement(const GroupReader& group, const char* name,
                                                   const std::vector<GlanceConfiguration>& widgets) {
    const std::optional<std::string> kind = group.text("kind");
    if (!kind) return group.fault("kind", "missing (try " + widgetNames(widgets) + ")");
    const GlanceConfiguration* widget = findWidget(widgets, *kind);
    if (widget == nullptr) {
        return group.fault("kind", noWidgetNamed(*kind, widgets));
    }

    const auto family = group.spelled("family", familySpellings);
    if (const auto* fault = std::get_if<Fault>(&family)) return *fault;
    const WidgetFamily chosenFamily = std::get<0>(family).value_or(firstFamily(*widget));
    if (!offers(*widget, chosenFamily)) {
        std::vector<std::string> offered;
        for (WidgetFamily each : widget->supportedFamilies) offered.emplace_back(familyName(each));
        return group.fault("family", "the " + kindSuffix(widget->kind) + " widget is not offered in the " +
                                         std::string(familyName(chosenFamily)) + " family (try " +
                                         alternatives(offered) + ")");
    }
    const auto anchor = group.spelled("anchor", anchorSpellings);
    if (const auto* fault = std::get_if<Fault>(&anchor)) return *fault;
    const auto x = group.points("x");
    if (const auto* fault = std::get_if<Fault>(&x)) return *fault;
    const auto y = group.points("y");
    if (const auto* fault = std::get_if<Fault>(&y)) return *fault;
    auto monitors = group.monitors("monitor");
    if (const auto* fault = std::get_if<Fault>(&monitors)) return *fault;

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

std::variant<HostSettingsRead, HostSettingsError> parseHostSettings(std::string_view text,
                                                                    const std::filesystem::path& path,
                                                                    const std::vector<GlanceConfiguration>& widgets) {
    const auto fault = [&](const Fault& problem) {
        return HostSettingsError{place(path, problem.line) + problem.what};
    };

    const std::vector<SettingsLine> lines = settingsLines(text);
    const KeyFile file(g_key_file_new());
    ErrorHolder error;
    if (!g_key_file_load_from_data(file.get(), text.data(), text.size(), G_KEY_FILE_NONE, error.out())) {
        // GLib's message quotes the line it could not read, but names no number.
        return fault({refusedLine(text, lines), quotedText(error.message())});
    }
    if (!isText(file.get())) return fault({firstLineNotText(lines), "not UTF-8 text"});
    const SettingsPlaces places(lines);

    HostSettings settings;
    const GlibTexts groups(g_key_file_get_groups(file.get(), nullptr));
    for (gchar** name = groups.get(); *name != nullptr; ++name) {
        const GroupReader group(file.get(), *name, places);
        // GKeyFile refuses an encoding other than UTF-8 in a file's first group only. Refused in any
        // group, a file the host reads stays readable whichever group the desktop's edits leave first.
        if (const std::optional<std::string> encoding = group.text("Encoding");
            encoding && g_ascii_strcasecmp(encoding->c_str(), "UTF-8") != 0) {
            return fault(group.fault("Encoding", "unsupported encoding '" + quotedText(*encoding) + "' (try UTF-8)"));
        }
        if (std::strcmp(*name, hostGroup) == 0) {
            const auto scheme = group.spelled("scheme", schemeSpellings);
            if (const auto* problem = std::get_if<Fault>(&scheme)) return fault(*problem);
            settings.scheme = std::get<0>(scheme).value_or(SchemeSetting::automatic);
            continue;
        }
        auto placement = readPlacement(group, *name, widgets);
        if (const auto* problem = std::get_if<Fault>(&placement)) return fault(*problem);
        settings.placements.push_back(std::move(std::get<Placement>(placement)));
    }
    // A file that only sets the scheme keeps the widgets where they stand by default, not off the desktop.
    if (settings.placements.empty()) settings.placements = defaultHostSettings(widgets).placements;
    return HostSettingsRead{std::move(settings), unknownKeys(places, path)};
}

std::variant<HostSettingsRead, HostSettingsError> readHostSettings(const std::filesystem::path& path,
                                                                   const std::vector<GlanceConfiguration>& widgets) {
    auto read = readRegularFile(path, hostSettingsLimit);
    if (const auto* unread = std::get_if<UnreadFile>(&read)) {
        if (unread->missing) return HostSettingsRead{defaultHostSettings(widgets)};
        return HostSettingsError{place(path, std::nullopt) + unread->message};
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
