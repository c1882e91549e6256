#include "desktop/FileWatch.hpp"

#include <glib-unix.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

namespace kelda {

namespace {

// In the folder: the file closed after writing, renamed over or away, removed, or its permissions
// changed; and the folder itself going. A plain write is not enough: the writer may still be halfway.
constexpr std::uint32_t folderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB |
                                       IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Above a folder that does not exist yet: folders appearing, one of which may lead to it.
constexpr std::uint32_t ancestorEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

FileWatch::FileWatch(const std::filesystem::path& file, std::function<void()> changed)
    : folder_(std::filesystem::absolute(file).parent_path()),
      name_(file.filename().string()),
      changed_(std::move(changed)),
      descriptor_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (descriptor_ < 0) throw std::system_error(errno, std::generic_category(), "cannot watch " + file.string());
    source_ = g_unix_fd_add(descriptor_, G_IO_IN, &FileWatch::readable, this);
    watch();
}

FileWatch::~FileWatch() {
    g_source_remove(source_);
    ::close(descriptor_);
}

void FileWatch::watch() {
    if (watch_ >= 0) ::inotify_rm_watch(descriptor_, watch_);
    std::error_code error;
    watched_ = folder_;
    while (!std::filesystem::is_directory(watched_, error) && watched_.has_relative_path()) {
        watched_ = watched_.parent_path();
    }
    watch_ = ::inotify_add_watch(descriptor_, watched_.c_str(), watched_ == folder_ ? folderEvents : ancestorEvents);
}

bool FileWatch::readEvents() {
    alignas(inotify_event) std::array<char, 16 * 1024> buffer;
    bool changed = false;
    bool rewatch = false;
    for (;;) {
        const ssize_t length = ::read(descriptor_, buffer.data(), buffer.size());
        if (length <= 0) break;
        for (ssize_t at = 0; at < length;) {
            inotify_event event;
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const std::string_view name = event.len ? std::string_view(buffer.data() + at + sizeof event) : "";
            at += static_cast<ssize_t>(sizeof event + event.len);
            if (event.wd != watch_) continue;
            if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                rewatch = changed = true;
            } else if (watched_ != folder_) {
                rewatch = true;  // a folder appeared on the way there
            } else if (name == name_) {
                changed = true;
            }
        }
    }
    if (rewatch) {
        const bool waiting = watched_ != folder_;
        watch();
        // The folder appeared, with whatever it holds.
        if (waiting && watched_ == folder_) changed = true;
    }
    return changed;
}

gboolean FileWatch::readable(gint, GIOCondition, gpointer data) {
    auto* self = static_cast<FileWatch*>(data);
    if (self->readEvents()) self->changed_();
    return G_SOURCE_CONTINUE;
}

}  // namespace kelda
