#include "utility/building/ConsoleJobs.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>

namespace zep {
namespace {

constexpr int kEndedBySignal = -100;

// zep-cli writes a progress line every few percent when asked: the rows show it.
constexpr const char* kProgressStep = "5";

QString WithoutCommandPrefix(QString line) {
    // "zep-cli info: no console answered" → "no console answered"
    static const QString kPrefix = QStringLiteral("zep-cli ");
    if (line.startsWith(kPrefix)) {
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        if (colon > 0) line = line.mid(colon + 2);
    }
    return line.trimmed();
}

} // namespace

QString ZepCliPath() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zep-cli")); }

ConsoleJobs::ConsoleJobs(QString program, QObject* parent) : QObject(parent), program_(std::move(program)) {}

ConsoleJobs::~ConsoleJobs() {
    waiting_.clear();
    for (auto& [tag, run] : running_) {
        run.process->disconnect(this);
        run.process->terminate();
    }
    for (auto& [tag, run] : running_) {
        if (!run.process->waitForFinished(2000)) run.process->kill();
        run.process->waitForFinished(500);
        delete run.process;
    }
}

void ConsoleJobs::SetLimit(int limit) {
    limit_ = std::clamp(limit, 1, kMaxLimit);
    StartWaiting();
}

bool ConsoleJobs::Has(int tag) const {
    return running_.count(tag) != 0 ||
           std::any_of(waiting_.begin(), waiting_.end(), [tag](const auto& job) { return job.first == tag; });
}

void ConsoleJobs::Add(int tag, const QStringList& arguments) {
    if (Has(tag)) return;
    waiting_.emplace_back(tag, arguments);
    StartWaiting();
}

void ConsoleJobs::CancelAll() {
    std::deque<std::pair<int, QStringList>> dropped;
    dropped.swap(waiting_);
    for (const auto& [tag, arguments] : dropped) emit finished(tag, kCancelled, {}, {});
    // zep-cli ends cleanly on SIGTERM: an upload stops between blocks, the console is told goodbye.
    for (auto& [tag, run] : running_) {
        run.cancelled = true;
        run.process->terminate();
    }
    if (!Busy()) emit allDone();
}

void ConsoleJobs::StartWaiting() {
    while (static_cast<int>(running_.size()) < limit_ && !waiting_.empty()) {
        auto [tag, arguments] = std::move(waiting_.front());
        waiting_.pop_front();
        auto* process = new QProcess(this);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZEP_CLI_PROGRESS_STEP"), QString::fromLatin1(kProgressStep));
        process->setProcessEnvironment(environment);
        process->setProgram(program_);
        process->setArguments(arguments);
        process->setStandardInputFile(QProcess::nullDevice());
        running_[tag].process = process;
        connect(process, &QProcess::readyReadStandardError, this, [this, tag] { ReadErrors(tag); });
        connect(process, &QProcess::finished, this, [this, tag](int code, QProcess::ExitStatus status) {
            Finish(tag, status == QProcess::CrashExit ? kEndedBySignal : code);
        });
        connect(process, &QProcess::errorOccurred, this, [this, tag](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) Finish(tag, kNotStarted);
        });
        emit started(tag);
        process->start();
    }
}

void ConsoleJobs::ReadErrors(int tag) {
    const auto found = running_.find(tag);
    if (found == running_.end()) return;
    Running& run = found->second;
    run.errors += run.process->readAllStandardError();
    for (qsizetype end = run.errors.indexOf('\n'); end >= 0; end = run.errors.indexOf('\n')) {
        const QString line = WithoutCommandPrefix(QString::fromUtf8(run.errors.left(end)));
        run.errors.remove(0, end + 1);
        if (line.isEmpty()) continue;
        run.lastLine = line;
        emit progressLine(tag, line);
    }
}

void ConsoleJobs::Finish(int tag, int exitCode) {
    const auto found = running_.find(tag);
    if (found == running_.end()) return;
    ReadErrors(tag);
    Running run = found->second;
    running_.erase(found);
    if (!run.errors.trimmed().isEmpty()) run.lastLine = WithoutCommandPrefix(QString::fromUtf8(run.errors));
    const QByteArray output = run.process->readAllStandardOutput();
    run.process->disconnect(this);
    run.process->deleteLater();
    // A run that ended on its own before the cancel reached it keeps its result.
    constexpr int kExitTerminated = 143; // zep-cli's exit after SIGTERM
    const bool ended = exitCode == kEndedBySignal || exitCode == kExitTerminated;
    const int code = run.cancelled && ended ? kCancelled : exitCode == kEndedBySignal ? kNotStarted : exitCode;
    emit finished(tag, code, output, run.lastLine);
    StartWaiting();
    if (!Busy()) emit allDone();
}

} // namespace zep
