#include "app/Autostart.hpp"

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <variant>

#include "desktop/placement/Placement.hpp"
#include "desktop/session/HostBus.hpp"
#include "platform/BundleResources.hpp"
#include "utility/files/EditedFile.hpp"
#include "utility/glib/GlibHandles.hpp"

namespace kelda {

namespace {

// Larger than any desktop entry a person writes by hand; a file past it is not read.
constexpr std::size_t autostartEntryLimit = 64 * 1024;

// The key GNOME's session settings turn an entry off with.
constexpr const char* gnomeAutostartEnabled = "X-GNOME-Autostart-enabled";

/// One argument of an Exec line as the desktop entry rules spell it: inside double quotes where it
/// holds a reserved character, with `"`, `` ` ``, `$` and `\` escaped there, and `%` doubled anywhere
/// so that no field code is read into it.
std::string execArgument(std::string_view argument) {
    std::string spelled;
    for (const char character : argument) {
        if (character == '%') spelled += '%';
        if (std::string_view("\"`$\\").find(character) != std::string_view::npos) spelled += '\\';
        spelled += character;
    }
    const bool quoted = argument.empty() || argument.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string_view::npos;
    return quoted ? '"' + spelled + '"' : spelled;
}

/// Sets the keys that make `entry` start `program host`, and only while `program` is there: a removed
/// program leaves the entry inert rather than failing at every login.
void startsHost(GKeyFile* entry, const std::filesystem::path& program) {
    constexpr const char* group = G_KEY_FILE_DESKTOP_GROUP;
    // The key file layer escapes the backslashes of the Exec quoting once more, as the rules ask.
    g_key_file_set_string(entry, group, G_KEY_FILE_DESKTOP_KEY_EXEC, (execArgument(program.string()) + " host").c_str());
    g_key_file_set_string(entry, group, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC, program.c_str());
}

std::string textOf(GKeyFile* entry) {
    const GlibText text(g_key_file_to_data(entry, nullptr, nullptr));
    return text.get();
}

}  // namespace

std::filesystem::path autostartEntryPath() {
    // host.ini lies in <config home>/kelda-widgets/, so both files follow XDG_CONFIG_HOME alike.
    return defaultHostSettingsPath().parent_path().parent_path() / "autostart" / (hostApplicationId() + ".desktop");
}

std::string autostartEntry(const std::filesystem::path& program) {
    KeyFile entry(g_key_file_new());
    constexpr const char* group = G_KEY_FILE_DESKTOP_GROUP;
    g_key_file_set_string(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_TYPE, G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
    g_key_file_set_string(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_NAME, "KELDA Widgets");
    g_key_file_set_string(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_COMMENT, "The KELDA glance widgets on the desktop");
    g_key_file_set_string(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_ICON, hostApplicationId().c_str());
    startsHost(entry.get(), program);
    g_key_file_set_boolean(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_TERMINAL, FALSE);
    g_key_file_set_boolean(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_STARTUP_NOTIFY, FALSE);
    return textOf(entry.get());
}

std::optional<std::string> autostartEntryTurnedOn(const std::string& current, const std::filesystem::path& program) {
    KeyFile entry(g_key_file_new());
    const auto flags = static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS);
    if (!g_key_file_load_from_data(entry.get(), current.data(), current.size(), flags, nullptr)) return std::nullopt;
    const std::string asRead = textOf(entry.get());
    constexpr const char* group = G_KEY_FILE_DESKTOP_GROUP;
    g_key_file_set_string(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_TYPE, G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
    startsHost(entry.get(), program);
    // The ways desktops' own settings turn an entry off, undone, since turning it on is what was asked.
    g_key_file_remove_key(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_HIDDEN, nullptr);
    if (g_key_file_has_key(entry.get(), group, gnomeAutostartEnabled, nullptr)) {
        g_key_file_set_boolean(entry.get(), group, gnomeAutostartEnabled, TRUE);
    }
    std::string turnedOn = textOf(entry.get());
    // Left byte for byte as the person wrote it when it already said all this, not respelled by GLib.
    return turnedOn == asRead ? current : turnedOn;
}

int setAutostart(bool on, std::ostream& out, std::ostream& err) {
    const std::filesystem::path path = autostartEntryPath();
    const std::filesystem::path folder = path.parent_path();
    if (!on) {
        // A link goes, not what it names; what is neither a link nor a regular file is not ours to remove.
        const auto status = std::filesystem::symlink_status(path);
        if (status.type() != std::filesystem::file_type::not_found && !std::filesystem::is_regular_file(status) &&
            !std::filesystem::is_symlink(status)) {
            err << "kelda-widgets: cannot turn autostart off: " << path.string() << ": not a regular file\n";
            return 1;
        }
        if (g_unlink(path.c_str()) != 0) {
            if (errno == ENOENT) {
                out << "autostart was already off: there is no " << path.string() << "\n";
                return 0;
            }
            err << "kelda-widgets: cannot turn autostart off: " << path.string() << ": " << std::strerror(errno) << "\n";
            return 1;
        }
        out << "autostart off: removed " << path.string() << "\n";
        return 0;
    }

    // The base-directory rules ask new configuration folders to be private. Asking for write access
    // names the folder that refuses, where GLib would name its temporary file.
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0 || g_access(folder.c_str(), W_OK) != 0) {
        err << "kelda-widgets: cannot turn autostart on: " << folder.string() << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    const std::filesystem::path program = runningProgram().value_or("kelda-widgets");
    const auto edit = [&](const std::optional<std::string>& current) -> std::variant<std::string, FileFault> {
        if (!current) return autostartEntry(program);
        if (auto turnedOn = autostartEntryTurnedOn(*current, program)) return std::move(*turnedOn);
        return FileFault{"it is not a desktop entry that can be read; fix or remove it"};
    };
    const auto saved = saveEditedFile(path, autostartEntryLimit, edit);
    if (std::holds_alternative<FileBusy>(saved)) {
        err << "kelda-widgets: cannot turn autostart on: another program is writing " << path.string()
            << "; try again when it is done\n";
        return 1;
    }
    if (const auto* fault = std::get_if<FileFault>(&saved)) {
        err << "kelda-widgets: cannot turn autostart on: " << path.string() << ": " << fault->message << "\n";
        return 1;
    }
    out << "autostart on: wrote " << path.string() << ", which starts " << program.string()
        << " host when you log in (not now: run kelda-widgets host for that)\n";
    return 0;
}

}  // namespace kelda
