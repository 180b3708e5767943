/*
 * Lets other threads reach a handler that must run on this object's thread. Post queues the call
 * and returns. Send queues it and blocks until the handler has run, or until the caller's stop
 * token fires first. Send and the queued call share one SendState through a shared_ptr, so it
 * outlives whichever side ends first.
 */
#include "agent/QtNotifyTarget.h"

#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace zep {
namespace {

struct SendState {
    std::mutex lock;
    // The _any variant is used because only it can wait with a std::stop_token.
    std::condition_variable_any changed;
    bool started = false;
    bool done = false;
    bool abandoned = false;
    // The same -1 is returned by Send when it gives up.
    int64_t result = -1;
};

} // namespace

QtNotifyTarget::QtNotifyTarget(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {}

void QtNotifyTarget::Post(MessageId message, uint64_t wParam, int64_t lParam) {
    QMetaObject::invokeMethod(this, [this, message, wParam, lParam] { handler_(message, wParam, lParam); },
                              Qt::QueuedConnection);
}

int64_t QtNotifyTarget::Send(MessageId message, uint64_t wParam, int64_t lParam, std::stop_token stop) {
    // On the handler's own thread the handler is called at once: queueing and then waiting here
    // would block the very loop that has to run it.
    if (QThread::currentThread() == thread()) return handler_(message, wParam, lParam);
    auto state = std::make_shared<SendState>();
    QMetaObject::invokeMethod(
        this,
        [this, state, message, wParam, lParam] {
            {
                std::lock_guard guard(state->lock);
                if (state->abandoned) return; // the sender's data may be gone
                state->started = true;
            }
            const int64_t result = handler_(message, wParam, lParam);
            {
                std::lock_guard guard(state->lock);
                state->result = result;
                state->done = true;
            }
            state->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock guard(state->lock);
    // Returns on done or on a stop request, whichever comes first.
    state->changed.wait(guard, stop, [&] { return state->done; });
    if (!state->done && state->started) {
        // The handling runs already and uses the sender's data: it must finish first.
        state->changed.wait(guard, [&] { return state->done; });
    }
    if (!state->done) {
        // Marked under the lock, so a queued call that starts later sees the mark and skips the
        // handler.
        state->abandoned = true;
        return -1;
    }
    return state->result;
}

} // namespace zep
