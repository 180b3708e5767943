#pragma once
// The notify target of a window: messages posted or sent from any thread are handled on the
// window's (the user-interface) thread by the handler the window installs.

#include "common/NotifyTarget.h"

#include <QObject>

#include <functional>

namespace zep {

class QtNotifyTarget : public QObject, public NotifyTarget {
    Q_OBJECT
public:
    using Handler = std::function<int64_t(MessageId message, uint64_t wParam, int64_t lParam)>;

    // Lives on the thread that creates it; the handler runs there.
    explicit QtNotifyTarget(Handler handler, QObject* parent = nullptr);

    void Post(MessageId message, uint64_t wParam, int64_t lParam) override;
    int64_t Send(MessageId message, uint64_t wParam, int64_t lParam, std::stop_token stop = {}) override;

private:
    Handler handler_;
};

} // namespace zep
