#include "common/qt/LocalEndpoint.h"

#include "common/DebugLog.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace zep {
namespace {

QString RuntimeFolder() {
    // Qt makes sure the folder belongs to this user and is closed to everybody else (0700).
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder;
}

} // namespace

QString LocalEndpointPath(const QString& name) {
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return {};
    return RuntimeFolder() + QLatin1Char('/') + name;
}

bool SendLocalRequest(const QString& name, const QByteArray& request, int timeoutMs) {
    const QString path = LocalEndpointPath(name);
    if (path.isEmpty()) return false;
    QLocalSocket peer;
    peer.connectToServer(path);
    if (!peer.waitForConnected(timeoutMs)) return false;
    peer.write(request + '\n');
    const bool sent = peer.waitForBytesWritten(timeoutMs);
    peer.disconnectFromServer();
    return sent;
}

LocalEndpoint::LocalEndpoint(QObject* parent) : QObject(parent) {
    connect(&server_, &QLocalServer::newConnection, this, &LocalEndpoint::OnConnection);
}

// Closing the server removes its socket file.
LocalEndpoint::~LocalEndpoint() {
    server_.close();
}

bool LocalEndpoint::Claim(const QString& name) {
    const QString path = LocalEndpointPath(name);
    if (path.isEmpty()) return false;
    lock_ = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    lock_->setStaleLockTime(0); // only a lock whose process is gone counts as stale
    if (!lock_->tryLock(0)) {
        DebugLog(true, "%s: another instance is running\n", name.toUtf8().constData());
        lock_.reset();
        return false;
    }
    // Only this user may connect, whatever the folder allows.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path); // left behind by a process that did not end cleanly
    if (!server_.listen(path)) {
        // Still the only instance (the lock says so); only requests cannot reach it.
        DebugLog(true, "%s: cannot listen at %s: %s\n", name.toUtf8().constData(), path.toUtf8().constData(),
                 server_.errorString().toUtf8().constData());
    }
    return true;
}

void LocalEndpoint::OnConnection() {
    while (QLocalSocket* peer = server_.nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            while (peer->canReadLine()) {
                const QByteArray request = peer->readLine(kMaxRequestLength).trimmed();
                if (!request.isEmpty()) emit requestReceived(request);
            }
            if (peer->bytesAvailable() > kMaxRequestLength) peer->abort(); // no request is that long
        });
    }
}

} // namespace zep
