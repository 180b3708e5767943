/*
 * Delivers messages from any thread to a handler on the thread that owns this object. Post queues
 * the call without waiting. Send waits for the handler's result, and a stop token can cut that
 * wait short.
 */
#include "utility/QtNotifyTarget.h"

#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace zep {

QtNotifyTarget::QtNotifyTarget(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {}

void QtNotifyTarget::Post(MessageId message, uint64_t wParam, int64_t lParam) {
    QMetaObject::invokeMethod(
        this, [this, message, wParam, lParam] { handler_(message, wParam, lParam); }, Qt::QueuedConnection);
}

int64_t QtNotifyTarget::Send(MessageId message, uint64_t wParam, int64_t lParam, std::stop_token stop) {
    // On the owning thread the handler runs directly, because queuing and then waiting here would
    // block the very thread that has to run it.
    if (QThread::currentThread() == thread()) return handler_(message, wParam, lParam);

    // A worker waits until the window handled it, unless its owner is stopping it meanwhile (the
    // window thread may be the one joining the worker).
    struct Pending {
        std::mutex lock;
        std::condition_variable_any done;
        bool handled = false;
        bool abandoned = false;
        int64_t result = 0;
    };
    // Shared so that the queued call can still reach this state after a stopped Send has returned.
    auto pending = std::make_shared<Pending>();
    QMetaObject::invokeMethod(
        this,
        [this, pending, message, wParam, lParam] {
            {
                std::lock_guard guard(pending->lock);
                // After the sender has given up, the queued call does nothing; if the handler
                // already ran, its result is dropped.
                if (pending->abandoned) return;
            }
            const int64_t result = handler_(message, wParam, lParam);
            std::lock_guard guard(pending->lock);
            pending->result = result;
            pending->handled = true;
            pending->done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock guard(pending->lock);
    if (!pending->done.wait(guard, stop, [&] { return pending->handled; })) {
        pending->abandoned = true;
        // Stopped before the handler finished, Send returns -1, whatever the handler returns
        // later.
        return -1;
    }
    return pending->result;
}

} // namespace zep
