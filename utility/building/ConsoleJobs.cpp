/*
 * Runs zep-cli once per tag through a queue, never more processes at once than the limit. Each
 * running program's standard output and standard error are watched by socket notifiers; standard
 * error is cut into progress lines as it arrives. Once both streams have ended the program is
 * reaped, at once or by a 10 ms timer until it has exited, and Finish reports the exit code, hands
 * the freed slot to the next waiting run and emits allDone when nothing is left.
 */
#include "utility/building/ConsoleJobs.h"

#include "common/ChildProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

namespace zep {
namespace {

// zep-cli writes a progress line every few percent when asked: the rows show it.
constexpr const char* kProgressStep = "5";

QString WithoutCommandPrefix(QString line) {
    // "zep-cli info: no console answered" → "no console answered"
    static const QString kPrefix = QStringLiteral("zep-cli ");
    // Only lines beginning with "zep-cli " lose everything up to the first ": "; any other line is
    // only trimmed.
    if (line.startsWith(kPrefix)) {
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        if (colon > 0) line = line.mid(colon + 2);
    }
    return line.trimmed();
}

} // namespace

QString ZepCliPath() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zep-cli")); }

ConsoleJobs::ConsoleJobs(QString program, QObject* parent)
    : QObject(parent), program_(std::move(program)), reaper_(new QTimer(this)) {
    // The timer is created stopped; Read starts it only when a program's streams end before the
    // program can be reaped.
    reaper_->setInterval(10);
    connect(reaper_, &QTimer::timeout, this, &ConsoleJobs::ReapEnded);
}

ConsoleJobs::~ConsoleJobs() {
    // The notifiers go before their streams are closed; a program still running is then sent
    // SIGTERM and waited for (ChildProgram's destructor).
    for (auto& [tag, run] : running_) {
        delete run.output;
        delete run.errors;
    }
}

void ConsoleJobs::SetLimit(int limit) {
    // For example 0 becomes 1 and 1000 becomes 256. A higher limit starts waiting runs at once; a
    // lower one ends no running run, it only keeps new ones from starting.
    limit_ = std::clamp(limit, 1, kMaxLimit);
    StartWaiting();
}

bool ConsoleJobs::Has(int tag) const {
    return running_.count(tag) != 0 ||
           std::any_of(waiting_.begin(), waiting_.end(), [tag](const auto& job) { return job.first == tag; });
}

void ConsoleJobs::Add(int tag, const QStringList& arguments) {
    // A second Add for a queued or running tag is dropped without any signal.
    if (Has(tag)) return;
    waiting_.emplace_back(tag, arguments);
    StartWaiting();
}

void ConsoleJobs::CancelAll() {
    std::deque<std::pair<int, QStringList>> dropped;
    // The queue is emptied before any signal goes out, so each dropped run reports kCancelled
    // exactly once and the loop walks a list no slot can change.
    dropped.swap(waiting_);
    for (const auto& [tag, arguments] : dropped) emit finished(tag, kCancelled, {}, {});
    // zep-cli ends cleanly on SIGTERM: an upload stops between blocks, the console is told goodbye.
    for (auto& [tag, run] : running_) {
        // The flag lets Finish report kCancelled for a run the signal ended, once its streams
        // close and it is reaped.
        run.cancelled = true;
        run.program->Terminate();
    }
    // When runs were still going, allDone comes later from Finish.
    if (!Busy()) emit allDone();
}

void ConsoleJobs::StartWaiting() {
    bool notStarted = false;
    while (static_cast<int>(running_.size()) < limit_ && !waiting_.empty()) {
        auto [tag, arguments] = std::move(waiting_.front());
        waiting_.pop_front();
        auto program = std::make_unique<ChildProgram>();
        std::vector<std::string> argv;
        for (const QString& argument : arguments) argv.push_back(argument.toStdString());
        // started goes out before the launch, so a run that cannot start still sees started
        // followed by finished with kNotStarted.
        emit started(tag);
        if (!program->Start(program_.toStdString(), argv, {std::string("ZEP_CLI_PROGRESS_STEP=") + kProgressStep})) {
            emit finished(tag, kNotStarted, {}, {});
            notStarted = true;
            // A failed launch takes no slot; the loop goes on with the next waiting run.
            continue;
        }
        Running& run = running_[tag];
        run.program = std::move(program);
        run.output = new QSocketNotifier(run.program->OutFd(), QSocketNotifier::Read, this);
        run.errors = new QSocketNotifier(run.program->ErrFd(), QSocketNotifier::Read, this);
        connect(run.output, &QSocketNotifier::activated, this, [this, tag] { Read(tag, false); });
        connect(run.errors, &QSocketNotifier::activated, this, [this, tag] { Read(tag, true); });
    }
    // Runs that did start report allDone through Finish; this covers a queue that emptied only
    // through failed launches.
    if (notStarted && !Busy()) emit allDone();
}

void ConsoleJobs::Read(int tag, bool errors) {
    const auto found = running_.find(tag);
    if (found == running_.end()) return;
    Running& run = found->second;
    // A reference to the stored pointer, so nulling it marks this stream as ended in the Running
    // entry that Read and ReapEnded check.
    QSocketNotifier*& notifier = errors ? run.errors : run.output;
    if (notifier == nullptr) return;
    if (errors) run.program->ReadErr();
    else run.program->ReadOut();
    if ((errors ? run.program->ErrFd() : run.program->OutFd()) < 0) {
        // The stream has ended (the program closed it, or exited).
        notifier->setEnabled(false);
        // deleteLater, since this runs inside the notifier's own activated signal.
        notifier->deleteLater();
        notifier = nullptr;
    }
    // When standard error has ended, a last line without a newline is taken as well.
    if (errors) TakeLines(run, tag, run.errors == nullptr);
    if (run.output == nullptr && run.errors == nullptr) {
        // Both streams closed: try to reap now; a program not yet exited is polled by the timer.
        reaper_->start();
        ReapEnded();
    }
}

void ConsoleJobs::TakeLines(Running& run, int tag, bool toTheEnd) {
    const std::string& text = run.program->errors;
    while (run.errorsTaken < text.size()) {
        size_t end = text.find('\n', run.errorsTaken);
        // With "reading 45%\nread", the first pass emits "reading 45%" and moves errorsTaken to
        // 12; "read" stays until a newline arrives or toTheEnd is set.
        if (end == std::string::npos) {
            if (!toTheEnd) return;
            end = text.size();
        }
        const QString line = WithoutCommandPrefix(
            QString::fromUtf8(text.data() + run.errorsTaken, static_cast<qsizetype>(end - run.errorsTaken)));
        run.errorsTaken = std::min(end + 1, text.size());
        // Blank lines still advance the offset but are neither emitted nor kept as the last line.
        if (line.isEmpty()) continue;
        run.lastLine = line;
        emit progressLine(tag, line);
    }
}

void ConsoleJobs::ReapEnded() {
    // Collected first, because Finish erases from running_ and starts new runs, which would break
    // this loop.
    std::vector<std::pair<int, int>> ended;
    for (auto& [tag, run] : running_) {
        if (run.output != nullptr || run.errors != nullptr) continue;
        if (const std::optional<int> code = run.program->Reap()) ended.emplace_back(tag, *code);
    }
    for (const auto& [tag, code] : ended) Finish(tag, code);
    const bool awaiting = std::any_of(running_.begin(), running_.end(), [](const auto& entry) {
        return entry.second.output == nullptr && entry.second.errors == nullptr;
    });
    // The timer keeps polling while any run has both streams closed but has not been reaped.
    if (!awaiting) reaper_->stop();
}

void ConsoleJobs::Finish(int tag, int exitCode) {
    const auto found = running_.find(tag);
    if (found == running_.end()) return;
    Running run = std::move(found->second);
    // Removed before emitting, so slots see the run gone from Busy and Has, and StartWaiting finds
    // the freed slot.
    running_.erase(found);
    // A run that ended on its own before the cancel reached it keeps its result. ChildProgram gives
    // 128 + the signal for a program a signal ended.
    constexpr int kExitTerminated = 143; // SIGTERM, or zep-cli's own exit after it
    const bool signalled = exitCode > 128 && exitCode != kExitTerminated;
    // For example: cancelled with 143 or 137 gives kCancelled; cancelled but exited 0 keeps 0; not
    // cancelled with 139 gives kNotStarted; not cancelled with 143 stays 143.
    const int code = run.cancelled && (exitCode == kExitTerminated || signalled) ? kCancelled
                     : signalled                                                   ? kNotStarted
                                                                                   : exitCode;
    emit finished(tag, code, QByteArray::fromStdString(run.program->output), run.lastLine);
    // The freed slot is refilled before the allDone check, so allDone only comes when no run is
    // waiting.
    StartWaiting();
    if (!Busy()) emit allDone();
}

} // namespace zep
