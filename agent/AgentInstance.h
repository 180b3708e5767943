#pragma once
// One agent per user session: a lock file in the user's runtime folder is the guard, and the local
// endpoint "KAVRO-WOL" takes one-line requests from the utility ("RELOAD").

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace zep {

class CAgentInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "KAVRO-WOL";

    explicit CAgentInstance(QObject* parent = nullptr);
    ~CAgentInstance() override;

    // True when this process is now the agent; false when another one already runs.
    bool Claim(const QString& name = kName);

signals:
    void reloadRequested();

private:
    void OnConnection();

    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
};

} // namespace zep
