#pragma once

#include <glib.h>

#include <deque>
#include <functional>
#include <mutex>

namespace kelda {

/// The way back to the thread of GLib's main loop: work posted from any thread runs there, in the
/// order posted, once that thread is done with what it is doing. Work still queued when the queue
/// goes is dropped, so that work for an owner that is gone never runs.
class MainLoopQueue {
public:
    /// Runs the work at `priority` on the default main context: G_PRIORITY_DEFAULT_IDLE lets the
    /// events waiting and the drawing go first.
    explicit MainLoopQueue(int priority = G_PRIORITY_DEFAULT);
    ~MainLoopQueue();
    MainLoopQueue(const MainLoopQueue&) = delete;
    MainLoopQueue& operator=(const MainLoopQueue&) = delete;

    /// Queues `work`; safe from any thread while the queue lives.
    void post(std::function<void()> work);

private:
    static gboolean dispatch(GSource* source, GSourceFunc, gpointer);

    std::mutex mutex_;
    std::deque<std::function<void()>> work_;
    GSource* source_;
};

}  // namespace kelda
