#pragma once

#include <glib.h>

#include <filesystem>
#include <functional>
#include <string>

namespace kelda {

/// Tells when a file may have changed: renamed over, written and closed, removed or its
/// permissions changed, or its folder appearing or going. A file still open for writing is not
/// reported until it is closed, so a reader never catches a rewrite in place halfway. Watches with
/// inotify on GLib's main loop: GIO's file monitor reports a write as done two seconds after the
/// last change even while the writer still has the file open.
class FileWatch {
public:
    /// `changed` runs on the main loop's thread, once for each batch of events.
    FileWatch(const std::filesystem::path& file, std::function<void()> changed);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

private:
    /// Watches the file's folder when it exists, else the nearest folder above it that does.
    void watch();
    /// Handles what inotify has to tell; true when the file may have changed.
    bool readEvents();
    static gboolean readable(gint descriptor, GIOCondition condition, gpointer self);

    std::filesystem::path folder_;
    std::string name_;
    std::filesystem::path watched_;
    std::function<void()> changed_;
    int descriptor_;
    int watch_ = -1;
    guint source_ = 0;
};

}  // namespace kelda
