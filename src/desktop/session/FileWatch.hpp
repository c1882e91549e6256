#pragma once

#include <glib.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "utility/glib/GlibHandles.hpp"

namespace kelda {

/// Tells when a file may have changed: renamed over, written and closed, linked into place (also
/// once made unnamed), removed or its permissions changed, or a folder on the way appearing, going,
/// changing its permissions, or mounted over, moved away or unmounted. Symbolic links on the way are followed, each to the folder it leads to, and
/// followed anew when one is made, removed or re-pointed. A file still open for writing is not
/// reported until it is closed, so a reader never catches a rewrite in place halfway. Watches
/// with inotify on GLib's main loop: GIO's file monitor reports a write as done two seconds after
/// the last change even while the writer still has the file open.
class FileWatch {
public:
    /// `changed` runs on the main loop's thread, once for each batch of events.
    FileWatch(const std::filesystem::path& file, std::function<void()> changed);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

private:
    /// Walks the path as the system would and watches every folder looked into on the way, each
    /// for the names looked up in it.
    void watch();
    /// Handles what inotify has to tell; true when the file may have changed.
    bool readEvents();
    /// Whether a name created on the way is news now, rather than a file whose writer's close is still to come.
    bool createdIsChange(int watch, const std::string& name);
    static gboolean readable(gint descriptor, GIOCondition condition, gpointer self);
    static gboolean remounted(gint descriptor, GIOCondition condition, gpointer self);

    std::filesystem::path file_;
    std::function<void()> changed_;
    int descriptor_;
    SourceId source_;
    /// The mount table, which tells of mounts made, moved and taken away.
    int mounts_ = -1;
    SourceId mountsSource_;
    /// The folders watched, by watch descriptor, each with the names looked up in it.
    std::map<int, std::set<std::string>> names_;
    std::map<int, std::filesystem::path> folders_;
    /// Where the walk ended on a file: the path as named, every link on the way resolved.
    std::optional<std::filesystem::path> resolved_;
    /// Which file or folder each name looked up on the way was.
    std::vector<std::pair<dev_t, ino_t>> seen_;
    /// A watch on a new file itself, for its close after writing.
    std::optional<int> closeWatch_;
    /// The folder and name the walk looked up last, for the file itself.
    std::optional<std::pair<int, std::string>> last_;
};

}  // namespace kelda
