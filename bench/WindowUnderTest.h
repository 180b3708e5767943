#pragma once
// What the benchmarks that run the utility's real window share: the window with its function layer
// and both links, connected as a user connects (an address typed into the port list, Connect
// pressed), and the event-loop helpers that wait without busying the loop.

#include "protocol/ConsoleFunctions.h"
#include "transport/SerialConsoleLink.h"
#include "transport/UdpConsoleLink.h"
#include "utility/MainForm.h"
#include "utility/MainWindow.h"
#include "utility/UtilityApp.h"

#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <functional>

namespace zep::bench {

// Runs the event loop until done() holds (looked at every 20 ms) or the time is up.
inline bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    if (done()) return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done()) loop.quit();
    });
    check.start(20);
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Runs the event loop for the duration without looking at anything.
inline void RunFor(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

struct WindowUnderTest {
    explicit WindowUnderTest(UtilityApp& app)
        : form([&] {
              serial.events = &function;
              udp.events = &function;
              return new MainForm(app, function, serial, udp);
          }()),
          frame(app, form) {
        frame.show();
    }

    // Types the address (or COMn) and presses Connect; true once every setting is read and the
    // status line is quiet again.
    bool Connect(const QString& portText, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        auto* ports = qobject_cast<QComboBox*>(form->control(1135));
        ports->setCurrentIndex(-1);
        ports->lineEdit()->setText(portText);
        ConnectButton().click();
        return RunUntil([this] { return Connected(); }, timeout);
    }
    bool Connected() const {
        return function.IsDeviceReady() && form->Pages().isEnabled() && form->StatusText().isEmpty();
    }
    QPushButton& ConnectButton() const { return *qobject_cast<QPushButton*>(form->control(1136)); }

    ConsoleFunctions function;
    SerialConsoleLink serial;
    UdpConsoleLink udp;
    MainForm* form; // owned by the frame
    MainWindow frame;
};

} // namespace zep::bench
