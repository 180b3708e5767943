#pragma once
// The notify target of a Qt window: posted messages are queued onto the window's thread, sent ones
// are handled there while the sender waits, or gives up (-1) when its stop token fires first.
// The calls travel in the target's own queue under a std::mutex; Qt's posted event only says that
// one more is waiting. Qt's event queue is locked inside Qt, where ThreadSanitizer (Qt is not built
// with it) cannot see the lock; the target's queue it sees.

#include "common/NotifyTarget.h"

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace zep {

class QtNotifyTarget : public QObject, public NotifyTarget {
    Q_OBJECT
public:
    using Handler = std::function<int64_t(MessageId message, uint64_t wParam, int64_t lParam)>;

    explicit QtNotifyTarget(Handler handler, QObject* parent = nullptr);

    void Post(MessageId message, uint64_t wParam, int64_t lParam) override;
    int64_t Send(MessageId message, uint64_t wParam, int64_t lParam, std::stop_token stop = {}) override;

private:
    // Puts a call into the queue and has the target's thread take it.
    void Queue(std::function<void()> call);
    Q_INVOKABLE void DeliverNext();

    Handler handler_;
    std::mutex pendingLock_;
    std::deque<std::function<void()>> pending_;
};

} // namespace zep
