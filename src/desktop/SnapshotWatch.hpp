#pragma once

#include <glib.h>

#include <filesystem>
#include <functional>

namespace kelda {

/// Tells when the snapshot in the shared container may have changed: `glance.json` renamed over,
/// written and closed, removed or its permissions changed, or the container itself appearing or
/// going. A file still open for writing is not reported until it is closed, so a reader never
/// catches a rewrite in place halfway. Watches with inotify on GLib's main loop: GIO's file
/// monitor reports a write as done two seconds after the last change even while the writer still
/// has the file open.
class SnapshotWatch {
public:
    /// `changed` runs on the main loop's thread, once for each batch of events.
    SnapshotWatch(std::filesystem::path container, std::function<void()> changed);
    ~SnapshotWatch();
    SnapshotWatch(const SnapshotWatch&) = delete;
    SnapshotWatch& operator=(const SnapshotWatch&) = delete;

private:
    /// Watches the container when it exists, else the nearest folder above it that does.
    void watch();
    /// Handles what inotify has to tell; true when the snapshot may have changed.
    bool readEvents();
    static gboolean readable(gint descriptor, GIOCondition condition, gpointer self);

    std::filesystem::path container_;
    std::filesystem::path watched_;
    std::function<void()> changed_;
    int descriptor_;
    int watch_ = -1;
    guint source_ = 0;
};

}  // namespace kelda
