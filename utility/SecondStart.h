#pragma once
// One utility per user: a second start hands what it was asked to the running one over the local
// endpoint and ends. "SHOW" brings the window to the front (the agent's tray asks this too);
// "CONNECT host[:port]" (zep /ip=ADDR) also offers to switch to that console.

#include <QByteArray>
#include <QString>

#include <functional>

namespace zep {

class MainForm;

// What a second start sends: "CONNECT <address>" when it was given one, else "SHOW".
QByteArray SecondStartRequest(const QString& address);

class SecondStart {
public:
    // raise: brings the window to the front. ask: whether to leave the console (or the file) in use
    // for the one at the address (the default asks in a message box).
    SecondStart(MainForm& form, std::function<void()> raise,
                std::function<bool(const QString& address)> ask = {});

    // Acts on a request; false for one it does not know.
    bool Handle(const QByteArray& request);

private:
    MainForm& form_;
    std::function<void()> raise_;
    std::function<bool(const QString&)> ask_;
};

} // namespace zep
