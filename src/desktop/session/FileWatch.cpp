#include "desktop/session/FileWatch.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "utility/files/OpenForWriting.hpp"

namespace kelda {

namespace {

// In each folder on the way: a name made, linked, closed after writing, renamed over or away,
// removed or its permissions changed; and the folder itself going or its permissions changing.
// A plain write is not enough: the writer may still be halfway. A folder swapped for a link since
// it was looked up is not watched through the link; the swap itself is news.
constexpr std::uint32_t folderEvents = IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                       IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
// As many symbolic links as the system follows in one path before it gives up.
constexpr int linksFollowed = 40;
// Reads of the inotify queue in one turn of the main loop; the rest waits for the next turn.
constexpr int readsPerTurn = 16;

/// What a symbolic link holds, or nothing when it cannot be read.
std::optional<std::filesystem::path> linkTarget(const std::filesystem::path& link) {
    std::array<char, 4096> target;
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) == target.size()) return std::nullopt;
    return std::filesystem::path(std::string(target.data(), static_cast<std::size_t>(length)));
}

void pushFront(std::deque<std::string>& pending, const std::filesystem::path& path) {
    std::deque<std::string> components;
    for (const auto& component : path.relative_path()) components.push_back(component.string());
    pending.insert(pending.begin(), components.begin(), components.end());
}

}  // namespace

FileWatch::FileWatch(const std::filesystem::path& file, std::function<void()> changed)
    : file_(std::filesystem::absolute(file)),
      changed_(std::move(changed)),
      descriptor_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (descriptor_ < 0) throw std::system_error(errno, std::generic_category(), "cannot watch " + file.string());
    source_.reset(g_unix_fd_add(descriptor_, G_IO_IN, &FileWatch::readable, this));
    // The kernel tells of every change to the mount table through this file; inotify hears
    // nothing when a folder on the way is mounted over, or its mount moved away.
    mounts_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (mounts_ >= 0) mountsSource_.reset(g_unix_fd_add(mounts_, static_cast<GIOCondition>(G_IO_PRI | G_IO_ERR), &FileWatch::remounted, this));
    watch();
}

FileWatch::~FileWatch() {
    source_.reset();
    mountsSource_.reset();
    if (mounts_ >= 0) ::close(mounts_);
    ::close(descriptor_);
}

void FileWatch::watch() {
    // Looks each name up with lstat, never opening anything, so a FIFO on the way holds nothing up.
    std::map<int, std::set<std::string>> names;
    std::map<int, std::filesystem::path> folders;
    std::optional<std::filesystem::path> resolved;
    std::optional<std::pair<int, std::string>> last;
    std::vector<std::pair<dev_t, ino_t>> seen;
    std::deque<std::string> pending;
    pushFront(pending, file_);
    std::filesystem::path folder = file_.root_path();
    int links = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.front());
        pending.pop_front();
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            folder = folder.parent_path();
            continue;
        }
        // A folder that cannot be watched, unreadable say, is still seen through its parent's news of it.
        const int watch = ::inotify_add_watch(descriptor_, folder.c_str(), folderEvents);
        if (watch >= 0) {
            names[watch].insert(name);
            folders[watch] = folder;
            if (pending.empty()) last = {watch, name};
        }
        const std::filesystem::path entry = folder / name;
        struct stat status {};
        if (::lstat(entry.c_str(), &status) != 0) break;
        seen.emplace_back(status.st_dev, status.st_ino);
        if (S_ISLNK(status.st_mode)) {
            const std::optional<std::filesystem::path> target = linkTarget(entry);
            if (!target || ++links > linksFollowed) break;
            if (target->is_absolute()) folder = target->root_path();
            pushFront(pending, *target);
        } else if (pending.empty()) {
            resolved = entry;
        } else if (S_ISDIR(status.st_mode)) {
            folder = entry;
        } else {
            break;
        }
    }
    for (const auto& watched : folders_) {
        if (!folders.contains(watched.first)) ::inotify_rm_watch(descriptor_, watched.first);
    }
    names_ = std::move(names);
    folders_ = std::move(folders);
    resolved_ = std::move(resolved);
    last_ = std::move(last);
    seen_ = std::move(seen);
}

bool FileWatch::createdIsChange(int watch, const std::string& name) {
    // A link, hard or symbolic, names a file made elsewhere; a new regular file of one name may
    // still be being written by its maker, whose close tells when it is done.
    if (!resolved_) return true;
    struct stat status {};
    if (::lstat(resolved_->c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return true;
    if (folders_.at(watch) / name != *resolved_ || status.st_nlink != 1) return !openForWriting(*resolved_);
    // A file made unnamed (O_TMPFILE) and linked into place is closed under no name in the folder:
    // only a watch on the file itself hears of it. Watched before asking, so that no close is missed.
    const int closing = ::inotify_add_watch(descriptor_, resolved_->c_str(), IN_CLOSE_WRITE | IN_ONESHOT);
    if (closing >= 0) closeWatch_ = closing;
    return writersOf(*resolved_) == Writers::none;
}

bool FileWatch::readEvents() {
    alignas(inotify_event) std::array<char, 16 * 1024> buffer;
    bool changed = false;
    bool rewatch = false;
    std::vector<std::pair<int, std::string>> created;
    for (int reads = 0; reads < readsPerTurn; ++reads) {
        const ssize_t length = ::read(descriptor_, buffer.data(), buffer.size());
        if (length <= 0) break;
        for (ssize_t at = 0; at < length;) {
            inotify_event event;
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const std::string name = event.len ? std::string(buffer.data() + at + sizeof event) : "";
            at += static_cast<ssize_t>(sizeof event + event.len);
            if (event.mask & IN_Q_OVERFLOW) {
                // Events were lost, so anything on the way may have changed.
                rewatch = changed = true;
                continue;
            }
            if (closeWatch_ && event.wd == *closeWatch_) {
                if (event.mask & IN_CLOSE_WRITE) changed = true;
                if (event.mask & (IN_CLOSE_WRITE | IN_IGNORED)) closeWatch_.reset();
                continue;
            }
            const auto watched = names_.find(event.wd);
            if (watched == names_.end()) continue;
            if (name.empty()) {
                // The folder itself went, was moved, or its permissions changed.
                rewatch = changed = true;
            } else if (watched->second.contains(name)) {
                // Only the file itself is news when written: a device on the way, such as
                // /dev/null in a path that goes through it, is written all day.
                if (event.mask == IN_CLOSE_WRITE && last_ != std::pair{event.wd, name}) continue;
                rewatch = true;
                if (event.mask & IN_CREATE) {
                    created.emplace_back(event.wd, name);
                } else {
                    changed = true;
                }
            }
        }
    }
    if (rewatch) watch();
    for (const auto& [watch, name] : created) {
        if (!changed && folders_.contains(watch)) changed = createdIsChange(watch, name);
    }
    return changed;
}

gboolean FileWatch::remounted(gint, GIOCondition, gpointer data) {
    // Any mount in the namespace tells: only one that puts other folders or files on the way is news.
    auto* self = static_cast<FileWatch*>(data);
    const std::vector<std::pair<dev_t, ino_t>> before = self->seen_;
    self->watch();
    if (self->seen_ != before) self->changed_();
    return G_SOURCE_CONTINUE;
}

gboolean FileWatch::readable(gint, GIOCondition, gpointer data) {
    auto* self = static_cast<FileWatch*>(data);
    if (self->readEvents()) self->changed_();
    return G_SOURCE_CONTINUE;
}

}  // namespace kelda
