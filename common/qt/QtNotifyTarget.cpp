#include "common/qt/QtNotifyTarget.h"

#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace zep {
namespace {

struct SendState {
    std::mutex lock;
    std::condition_variable_any changed;
    bool done = false;
    bool abandoned = false;
    int64_t result = -1;
};

} // namespace

QtNotifyTarget::QtNotifyTarget(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

void QtNotifyTarget::Queue(std::function<void()> call) {
    {
        std::lock_guard guard(pendingLock_);
        pending_.push_back(std::move(call));
    }
    QMetaObject::invokeMethod(this, "DeliverNext", Qt::QueuedConnection);
}

void QtNotifyTarget::DeliverNext() {
    std::function<void()> call;
    {
        std::lock_guard guard(pendingLock_);
        if (pending_.empty()) return;
        call = std::move(pending_.front());
        pending_.pop_front();
    }
    call();
}

void QtNotifyTarget::Post(MessageId message, uint64_t wParam, int64_t lParam) {
    Queue([this, message, wParam, lParam] { handler_(message, wParam, lParam); });
}

int64_t QtNotifyTarget::Send(MessageId message, uint64_t wParam, int64_t lParam, std::stop_token stop) {
    if (QThread::currentThread() == thread()) return handler_(message, wParam, lParam);
    auto state = std::make_shared<SendState>();
    Queue([this, state, message, wParam, lParam] {
        {
            std::lock_guard guard(state->lock);
            if (state->abandoned) return; // the sender gave up before the handling started
        }
        const int64_t result = handler_(message, wParam, lParam);
        {
            std::lock_guard guard(state->lock);
            state->result = result;
            state->done = true;
        }
        state->changed.notify_all();
    });
    std::unique_lock guard(state->lock);
    state->changed.wait(guard, stop, [&] { return state->done; });
    // A stop while the handling runs means the window thread itself is stopping this worker (it
    // joins it from inside the handler): waiting on would never end. The handler only uses what the
    // message carries, so the sender may leave.
    if (!state->done) {
        state->abandoned = true;
        return -1;
    }
    return state->result;
}

} // namespace zep
