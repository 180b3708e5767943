#include "agent/AgentInstance.h"

#include "common/DebugLog.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace zep {

CAgentInstance::CAgentInstance(QObject* parent) : QObject(parent) {
    connect(&server_, &QLocalServer::newConnection, this, &CAgentInstance::OnConnection);
}

CAgentInstance::~CAgentInstance() { server_.close(); }

bool CAgentInstance::Claim(const QString& name) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    lock_ = std::make_unique<QLockFile>(folder + "/" + name + ".lock");
    lock_->setStaleLockTime(0); // a lock whose process is gone is taken over
    if (!lock_->tryLock(0)) {
        DebugLog(true, "KAVRO-WOL: another agent is running\n");
        lock_.reset();
        return false;
    }
    // Only this user may send requests.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(name); // left behind by an agent that did not end cleanly
    if (!server_.listen(name)) {
        DebugLog(true, "KAVRO-WOL: cannot listen as %s: %s\n", name.toUtf8().constData(),
                 server_.errorString().toUtf8().constData());
    }
    return true;
}

void CAgentInstance::OnConnection() {
    while (QLocalSocket* client = server_.nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, this, [this, client] {
            while (client->canReadLine()) {
                const QByteArray request = client->readLine(256).trimmed();
                if (request == "RELOAD") emit reloadRequested();
            }
            if (client->bytesAvailable() > 256) client->abort(); // no line of ours is that long
        });
    }
}

} // namespace zep
