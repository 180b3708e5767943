#pragma once
// SIGINT and SIGTERM end a Qt program through its event loop, so it can finish what it owns: the
// utility says goodbye to the console, the agent removes its local socket.

#include <QObject>

#include <functional>

namespace zep {

// From now on each of the two signals runs onSignal on the thread of context (once per signal).
// The handler only writes a byte to a socket pair; everything else happens in the event loop.
void HandleTerminationSignals(QObject* context, std::function<void()> onSignal);

} // namespace zep
