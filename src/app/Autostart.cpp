#include "app/Autostart.hpp"

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "desktop/base/GlibHandles.hpp"
#include "desktop/placement/Placement.hpp"
#include "desktop/session/HostBus.hpp"
#include "host/BundleResources.hpp"

namespace kelda {

namespace {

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
    // The key file layer escapes the backslashes of the Exec quoting once more, as the rules ask.
    g_key_file_set_string(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_EXEC, (execArgument(program.string()) + " host").c_str());
    // A removed program leaves the entry inert rather than failing at every login.
    g_key_file_set_string(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC, program.c_str());
    g_key_file_set_boolean(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_TERMINAL, FALSE);
    g_key_file_set_boolean(entry.get(), group, G_KEY_FILE_DESKTOP_KEY_STARTUP_NOTIFY, FALSE);
    const GlibText text(g_key_file_to_data(entry.get(), nullptr, nullptr));
    return text.get();
}

int setAutostart(bool on, std::ostream& out, std::ostream& err) {
    const std::filesystem::path path = autostartEntryPath();
    const std::filesystem::path folder = path.parent_path();
    if (!on) {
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
    const std::string entry = autostartEntry(program);
    ErrorHolder error;
    // A temporary file in the same folder renamed over the entry: the session reads the old entry or the new one.
    if (!g_file_set_contents_full(path.c_str(), entry.data(), static_cast<gssize>(entry.size()),
                                  static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                                     G_FILE_SET_CONTENTS_ONLY_EXISTING),
                                  0666, error.out())) {
        err << "kelda-widgets: cannot turn autostart on: " << error.message() << "\n";
        return 1;
    }
    out << "autostart on: wrote " << path.string() << ", which starts " << program.string()
        << " host when you log in (not now: run kelda-widgets host for that)\n";
    return 0;
}

}  // namespace kelda
