#pragma once
// The console pushes its status, levels and module states unasked, as often as it likes. The pages
// show the newest state at once and then at most once per interval, whatever number of records came
// in between: a console that floods cannot keep the window busy.

#include <QObject>
#include <QTimer>

#include <bitset>
#include <chrono>
#include <cstdint>
#include <functional>

namespace zep {

class ReplyPacer : public QObject {
    Q_OBJECT
public:
    using Show = std::function<void(uint8_t messageNumber)>;
    static constexpr std::chrono::milliseconds kInterval{100};

    ReplyPacer(Show show, QObject* parent = nullptr, std::chrono::milliseconds interval = kInterval);

    // True: show this reply now. False: it is shown once when the interval ends, however many of
    // its kind came meanwhile.
    bool Admit(uint8_t messageNumber);

private:
    void OnIntervalEnd();

    Show show_;
    QTimer interval_;
    std::bitset<64> waiting_;
};

} // namespace zep
