#pragma once
// How the utility and the agent find each other on one PC: each program owns a local socket named
// after it in the user's runtime folder ($XDG_RUNTIME_DIR, which only that user may enter), and
// takes one-line requests on it ("RELOAD" for the agent, "SHOW" for the utility). Owning the name
// is also the single-instance guard: a lock file beside the socket says who owns it, and a lock
// left by a process that is gone is taken over, so a killed program never blocks the next start.

#include <QByteArray>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace zep {

// "<runtime folder>/<name>"; empty when the name could leave the folder (a '/', "." or "..").
QString LocalEndpointPath(const QString& name);

// Connects to the endpoint of that name and sends one request line (the line end is added).
// False when nobody listens there or the line did not go out within the time.
bool SendLocalRequest(const QString& name, const QByteArray& request, int timeoutMs = 1000);

class LocalEndpoint : public QObject {
    Q_OBJECT
public:
    // Longest request line; a peer that sends more without a line end is cut off.
    static constexpr qint64 kMaxRequestLength = 256;

    explicit LocalEndpoint(QObject* parent = nullptr);
    ~LocalEndpoint() override;

    // True when this process now owns the name: it holds the lock and listens (same user only).
    // False when another process owns it.
    bool Claim(const QString& name);
    QString ServerPath() const { return server_.fullServerName(); }

signals:
    void requestReceived(const QByteArray& request);

private:
    void OnConnection();

    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
};

} // namespace zep
