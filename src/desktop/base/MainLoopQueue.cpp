#include "desktop/base/MainLoopQueue.hpp"

#include <utility>

namespace kelda {

namespace {

/// A GLib source that is ready while its queue holds work.
struct QueueSource {
    GSource base;
    MainLoopQueue* queue;
};

}  // namespace

MainLoopQueue::MainLoopQueue(int priority) {
    static GSourceFuncs functions{nullptr, nullptr, &MainLoopQueue::dispatch, nullptr, nullptr, nullptr};
    source_ = g_source_new(&functions, sizeof(QueueSource));
    reinterpret_cast<QueueSource*>(source_)->queue = this;
    g_source_set_priority(source_, priority);
    g_source_set_ready_time(source_, -1);
    g_source_attach(source_, nullptr);
}

MainLoopQueue::~MainLoopQueue() {
    g_source_destroy(source_);
    g_source_unref(source_);
}

void MainLoopQueue::post(std::function<void()> work) {
    {
        const std::scoped_lock lock(mutex_);
        work_.push_back(std::move(work));
    }
    // Wakes the main context from whichever thread, as GLib's own cancellable sources are woken.
    g_source_set_ready_time(source_, 0);
}

gboolean MainLoopQueue::dispatch(GSource* source, GSourceFunc, gpointer) {
    g_source_set_ready_time(source, -1);
    // What was queued when this began, one piece at a time: work posted meanwhile waits for the
    // next round, and as GLib keeps the source alive while it dispatches, but not the queue, a
    // queue destroyed by its own work runs no more.
    MainLoopQueue* queue = reinterpret_cast<QueueSource*>(source)->queue;
    std::size_t count = 0;
    {
        const std::scoped_lock lock(queue->mutex_);
        count = queue->work_.size();
    }
    for (; count > 0 && !g_source_is_destroyed(source); --count) {
        std::function<void()> next;
        {
            const std::scoped_lock lock(queue->mutex_);
            next = std::move(queue->work_.front());
            queue->work_.pop_front();
        }
        next();
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace kelda
