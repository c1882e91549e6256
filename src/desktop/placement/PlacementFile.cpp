#include "desktop/placement/PlacementFile.hpp"

#include <glib.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

#include "desktop/base/QuotedText.hpp"
#include "desktop/placement/SettingsLines.hpp"
#include "utility/files/EditedFile.hpp"

// GKeyFile reads host.ini, but its writer is not used here: it keeps a comment that stands above a
// group with the group before it, so that removing a group or adding a key moves or drops the
// comments around it, and it puts a blank line between a comment and the group it heads. The file
// is edited line by line instead, with lines told apart the way GKeyFile tells them apart.

namespace kelda {

namespace {

/// A key of a placement's group and its value as written; no value where the key is left out.
struct Entry {
    const char* key;
    std::optional<std::string> value;
};

std::string pointsText(double points) {
    char buffer[G_ASCII_DTOSTR_BUF_SIZE];
    return g_ascii_dtostr(buffer, sizeof buffer, points);
}

/// The keys that place `placement`, in the order a new group lists them.
std::vector<Entry> entriesOf(const Placement& placement) {
    return {{"kind", kindSuffix(placement.widget->kind)},
            {"family", std::string(familyName(placement.family))},
            {"anchor", std::string(anchorName(placement.anchor))},
            {"x", pointsText(placement.x)},
            {"y", pointsText(placement.y)},
            {"monitor", placement.monitors.empty() ? std::nullopt
                                                   : std::optional(monitorNamesText(placement.monitors))}};
}

const Placement* findGroup(const std::vector<Placement>& placements, const std::string& group) {
    const auto found = std::ranges::find(placements, group, &Placement::group);
    return found == placements.end() ? nullptr : &*found;
}

/// host.ini as lines, changed a group or a key at a time. A group written in several places is
/// one group, as GKeyFile reads it, and where a key is written twice the last one counts.
class SettingsText {
    using Kind = SettingsLine::Kind;

public:
    explicit SettingsText(std::string_view text) : lines_(settingsLines(text)) {}

    std::string text() const {
        std::string joined;
        for (const SettingsLine& line : lines_) joined += line.text + "\n";
        return joined;
    }

    bool hasGroup(const std::string& group) const { return !headers(group).empty(); }

    void set(const std::string& group, const std::string& key, const std::string& value) {
        const std::vector<std::size_t> found = keyLines(group, key);
        std::string line = key + "=" + value;
        if (!found.empty()) {
            lines_[found.back()] = SettingsLine{std::move(line), Kind::key, key};
            return;
        }
        // After the group's last key: what follows it may well be the comment on the next group.
        const std::size_t header = headers(group).back();
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastKeyEnd(header)),
                      SettingsLine{std::move(line), Kind::key, key});
    }

    void remove(const std::string& group, const std::string& key) {
        const std::vector<std::size_t> found = keyLines(group, key);
        for (auto index = found.rbegin(); index != found.rend(); ++index) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*index));
        }
    }

    /// Removes each part of `group` from its header to its last key, with the comment lines right
    /// above the header, which speak of it unless they open the file; a blank line that only
    /// separated it goes too.
    void removeGroup(const std::string& group) {
        const std::vector<std::size_t> found = headers(group);
        for (auto part = found.rbegin(); part != found.rend(); ++part) {
            const std::size_t header = *part;
            std::size_t start = header;
            while (start > 0 && lines_[start - 1].kind == Kind::comment && !lines_[start - 1].blank()) --start;
            if (start == 0) start = header;
            erase(start, lastKeyEnd(header));
            const bool blankBefore = start == 0 || lines_[start - 1].blank();
            const bool blankAfter = start == lines_.size() || lines_[start].blank();
            if (blankBefore && blankAfter) {
                if (start < lines_.size()) {
                    erase(start, start + 1);
                } else if (start > 0) {
                    erase(start - 1, start);
                }
            }
        }
    }

    void addGroup(const std::string& group, const std::vector<Entry>& entries) {
        if (!lines_.empty() && !lines_.back().blank()) lines_.push_back(SettingsLine{});
        lines_.push_back(SettingsLine{"[" + group + "]", Kind::group, group});
        for (const Entry& entry : entries) {
            if (!entry.value) continue;
            lines_.push_back(SettingsLine{std::string(entry.key) + "=" + *entry.value, Kind::key, entry.key});
        }
    }

private:
    std::vector<std::size_t> headers(const std::string& group) const {
        std::vector<std::size_t> found;
        for (std::size_t index = 0; index < lines_.size(); ++index) {
            if (lines_[index].kind == Kind::group && lines_[index].name == group) found.push_back(index);
        }
        return found;
    }

    /// Just after the last key of the part of a group that starts at `header`; just after the
    /// header when it has none.
    std::size_t lastKeyEnd(std::size_t header) const {
        std::size_t end = header + 1;
        for (std::size_t index = header + 1; index < lines_.size() && lines_[index].kind != Kind::group;
             ++index) {
            if (lines_[index].kind == Kind::key) end = index + 1;
        }
        return end;
    }

    std::vector<std::size_t> keyLines(const std::string& group, const std::string& key) const {
        std::vector<std::size_t> found;
        for (const std::size_t header : headers(group)) {
            for (std::size_t index = header + 1; index < lines_.size() && lines_[index].kind != Kind::group;
                 ++index) {
                if (lines_[index].kind == Kind::key && lines_[index].name == key) found.push_back(index);
            }
        }
        return found;
    }

    void erase(std::size_t from, std::size_t to) {
        const auto begin = lines_.begin();
        lines_.erase(begin + static_cast<std::ptrdiff_t>(from), begin + static_cast<std::ptrdiff_t>(to));
    }

    std::vector<SettingsLine> lines_;
};

/// `message` on one line, as a file name or a system's message may hold a line break.
std::string oneLine(std::string message) {
    std::ranges::replace(message, '\n', ' ');
    return message;
}

}  // namespace

std::string rewrittenHostSettings(std::string_view text, const std::vector<Placement>& before,
                                  const std::vector<Placement>& after) {
    SettingsText file(text);
    for (const Placement& gone : before) {
        if (!findGroup(after, gone.group)) file.removeGroup(gone.group);
    }
    for (const Placement& placement : after) {
        const std::vector<Entry> entries = entriesOf(placement);
        if (!file.hasGroup(placement.group)) {
            file.addGroup(placement.group, entries);
            continue;
        }
        const Placement* was = findGroup(before, placement.group);
        const std::vector<Entry> written = was ? entriesOf(*was) : std::vector<Entry>{};
        for (std::size_t index = 0; index < entries.size(); ++index) {
            const Entry& entry = entries[index];
            // A key whose value stays is left as the user wrote it: `todos` stays `todos`, not the whole kind.
            if (was && written[index].value == entry.value) continue;
            if (entry.value) {
                file.set(placement.group, entry.key, *entry.value);
            } else {
                file.remove(placement.group, entry.key);
            }
        }
    }
    return file.text();
}

std::vector<Placement> reappliedPlacements(const std::vector<Placement>& current, const std::vector<Placement>& before,
                                           const std::vector<Placement>& after) {
    std::vector<Placement> placements;
    for (const Placement& placement : current) {
        const Placement* was = findGroup(before, placement.group);
        const Placement* now = findGroup(after, placement.group);
        if (was && !now) continue;
        Placement merged = placement;
        if (was) {
            const auto take = [&](auto member) {
                if ((*was).*member != (*now).*member) merged.*member = (*now).*member;
            };
            take(&Placement::widget);
            take(&Placement::family);
            take(&Placement::anchor);
            take(&Placement::x);
            take(&Placement::y);
            take(&Placement::monitors);
        }
        placements.push_back(std::move(merged));
    }
    for (const Placement& placement : after) {
        const bool added = !findGroup(before, placement.group) && !findGroup(current, placement.group);
        if (added) placements.push_back(placement);
    }
    return placements;
}

std::variant<HostSettings, HostSettingsBusy, HostSettingsError> saveHostSettings(
    const std::filesystem::path& path, const std::vector<Placement>& before, const std::vector<Placement>& after,
    const std::vector<GlanceConfiguration>& widgets) {
    // What the file says once saved, from the last try at the edit.
    std::optional<HostSettings> settings;
    const auto edit = [&](const std::optional<std::string>& current) -> std::variant<std::string, FileFault> {
        const std::string text = current.value_or("");
        auto now = parseHostSettings(text, path, widgets);
        if (std::holds_alternative<HostSettingsError>(now)) return FileFault{"the file has a fault; fix it to save again"};
        const std::vector<Placement>& placements = std::get<HostSettingsRead>(now).settings.placements;
        const std::string rewritten =
            rewrittenHostSettings(text, placements, reappliedPlacements(placements, before, after));
        auto saved = parseHostSettings(rewritten, path, widgets);
        if (const auto* error = std::get_if<HostSettingsError>(&saved)) return FileFault{error->message};
        settings = std::get<HostSettingsRead>(std::move(saved)).settings;
        return rewritten;
    };
    const auto saved = saveEditedFile(path, hostSettingsLimit, edit);
    if (std::holds_alternative<FileBusy>(saved)) return HostSettingsBusy{};
    if (const auto* fault = std::get_if<FileFault>(&saved)) {
        return HostSettingsError{oneLine("could not save " + quotedText(path.string()) + ": " + fault->message)};
    }
    return std::move(*settings);
}

}  // namespace kelda
