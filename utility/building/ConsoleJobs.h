#pragma once
// zep-cli runs for the consoles of a building, a few at a time, each in a process of its own as
// zep-cli --list runs them: a console that does not answer never holds up the others, and the
// window never waits for any of them.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <map>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace zep {

class ChildProgram;

class ConsoleJobs : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultLimit = 32;
    static constexpr int kMaxLimit = 256;

    // program: the zep-cli to run (ZepCliPath()).
    explicit ConsoleJobs(QString program, QObject* parent = nullptr);
    ~ConsoleJobs() override;

    // How many run at once (1 … kMaxLimit).
    void SetLimit(int limit);
    int Limit() const { return limit_; }

    // Queues a run of zep-cli with the arguments; `tag` comes back with its signals. A tag has at
    // most one run queued or running.
    void Add(int tag, const QStringList& arguments);
    // Drops the runs still waiting and ends the running ones (they finish with kCancelled).
    void CancelAll();
    bool Busy() const { return !waiting_.empty() || !running_.empty(); }
    bool Has(int tag) const;

    // The exit code of a run that could not start or crashed, and of one ended by CancelAll.
    static constexpr int kNotStarted = -1;
    static constexpr int kCancelled = -2;

signals:
    void started(int tag);
    // A line the run wrote to standard error ("reading settings 45%").
    void progressLine(int tag, const QString& line);
    // The run ended: its exit code, what it wrote to standard output, its last line on standard error.
    void finished(int tag, int exitCode, const QByteArray& output, const QString& lastLine);
    // Nothing is waiting or running any more.
    void allDone();

private:
    struct Running {
        std::unique_ptr<ChildProgram> program;
        QSocketNotifier* output = nullptr; // null once the stream has ended
        QSocketNotifier* errors = nullptr;
        size_t errorsTaken = 0; // of the program's standard error, the part already cut into lines
        QString lastLine;
        bool cancelled = false;
    };
    void StartWaiting();
    void Read(int tag, bool errors);
    void TakeLines(Running& run, int tag, bool toTheEnd);
    // Ends the runs whose streams have ended and whose program has exited.
    void ReapEnded();
    void Finish(int tag, int exitCode);

    QString program_;
    int limit_ = kDefaultLimit;
    std::deque<std::pair<int, QStringList>> waiting_;
    std::map<int, Running> running_;
    QTimer* reaper_ = nullptr; // looks for exited programs while a run's streams have ended
};

// The zep-cli beside the running program (the build's bin folder, /usr/bin when installed).
QString ZepCliPath();

} // namespace zep
