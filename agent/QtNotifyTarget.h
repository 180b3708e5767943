#pragma once
// The notify target of a Qt window: posted messages are queued onto the window's thread, sent ones
// are handled there while the sender waits (or gives up when its stop token fires before the
// handling started).

#include "common/NotifyTarget.h"

#include <QObject>

#include <functional>

namespace zep {

class QtNotifyTarget : public QObject, public NotifyTarget {
public:
    using Handler = std::function<int64_t(MessageId message, uint64_t wParam, int64_t lParam)>;

    explicit QtNotifyTarget(Handler handler, QObject* parent = nullptr);

    void Post(MessageId message, uint64_t wParam, int64_t lParam) override;
    int64_t Send(MessageId message, uint64_t wParam, int64_t lParam, std::stop_token stop = {}) override;

private:
    Handler handler_;
};

} // namespace zep
